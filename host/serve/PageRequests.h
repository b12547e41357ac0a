// The page's requests as the HTTP server hands them over, and idehost's answers: reads of
// the IDE's state in JSON, and actions, each carried out as one script line through the
// command runner and recorded. Everything here runs on the IDE's thread.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/services/ServicesCore.h"

namespace idehost {

class TIDEFace;
class TCommand;
class TScriptRunner;
class TSessionRecord;

struct TPageRequest {
  std::string Method;
  std::string Path;
  std::map<std::string, std::string> Query;
  std::map<std::string, std::string> Headers;  // names in lower case
  std::string Body;
};

struct TPageResponse {
  int Status = 200;
  std::string ContentType = "application/json";
  std::string Body;
  std::string Attachment;  // a file name: the page downloads the body under it
};

// The header an action carries the token in: a page of another site cannot send it.
inline constexpr const char* TokenHeader = "x-idehost-token";
inline constexpr size_t MaxRequestBodyBytes = 64 * 1024;
// The file name errors of recorded lines carry, and the one "Save script" offers.
inline constexpr const char* SessionScriptName = "session.script";

class TPageRequests {
 public:
  TPageRequests(TIDEFace& IDE, TScriptRunner& Runner, TSessionRecord& Record, std::string Token, int Port);

  TPageResponse Handle(const TPageRequest& Request);
  // The Host, method, path, token and size checks alone, status 200 when they pass. They
  // read only what is fixed at construction, so the HTTP thread runs them before a body is
  // read.
  TPageResponse Refusal(const TPageRequest& Request) const;

  // A dialog raised by the line being run waits for the page: until it is answered, actions
  // are refused and reads go on.
  void OpenModal(const TModalEvent& Event);
  // Closes the open dialog as the page's answer does; the answer is recorded before the line
  // that raised the dialog.
  void Answer(const TDialogAnswer& Answer);
  // The answer once one was given, taken once.
  std::optional<TDialogAnswer> TakeAnswer();
  bool ModalOpen() const { return !modal_.is_null(); }

 private:
  TPageResponse Read(const TPageRequest& Request);
  TPageResponse Act(const TPageRequest& Request);
  // The page's own question before File > Shut down: whether to save a modified file (asked
  // with {"save": FILE}, answered with {"id", "choice"}). idehost holds it so that every tab
  // shows it until one answers; the tab that asked acts on the answer.
  TPageResponse Question(const nlohmann::json& Body);
  std::string ActionLine(const nlohmann::json& Action) const;
  std::string DeclaredLine(const TCommand& Command, const nlohmann::json& Arguments) const;
  // The name an open line gives a file the page names; EScriptError when the page may not open it.
  std::string PageFileName(const std::string& Path) const;

  nlohmann::json State() const;
  nlohmann::json ActionReply(const std::string& Line, const nlohmann::json& Action) const;
  nlohmann::json Lines(const TPageRequest& Request) const;
  nlohmann::json LinesOf(TEditBuffer& Buffer, int From, int Count) const;
  // The popup's items as the state carries them; the menu adds their pictures.
  nlohmann::json MenuItems() const;
  nlohmann::json Menu() const;
  // A breakpoint as its pane row and its edit dialog show it.
  nlohmann::json BreakpointJson(TBreakpoint& Breakpoint) const;
  nlohmann::json Breakpoints() const;
  nlohmann::json Messages() const;
  nlohmann::json Options() const;
  nlohmann::json Modules() const;

  TIDEFace& ide_;
  TScriptRunner& runner_;
  TSessionRecord& record_;
  std::string token_;
  std::string host_;
  nlohmann::json modal_;  // null while no dialog waits
  int modalsOpened_ = 0;
  std::optional<TDialogAnswer> answer_;
  nlohmann::json question_;          // null while none waits
  nlohmann::json questionAnswered_;  // the last one answered: its id and the choice
  int questionsAsked_ = 0;
};

}  // namespace idehost
