#include "host/serve/PageRequests.h"

#include <algorithm>

#include "host/face/IDEFace.h"
#include "host/files/ProjectLoader.h"
#include "host/files/Utf8Path.h"
#include "host/script/Quoting.h"
#include "host/script/ScriptReader.h"
#include "host/script/ScriptRunner.h"
#include "host/serve/PageFiles.h"
#include "host/serve/PageFolders.h"
#include "host/serve/SessionRecord.h"
#include "host/ui/EditWindow.h"
#include "host/ui/OptionsDialog.h"
#include "platform/rtl/CodePages.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/Gdi.h"

namespace idehost {

namespace {

using nlohmann::json;

constexpr int MaxLinesARequest = 1000;

// Text from a request or a file name may be no UTF-8: it is answered with U+FFFD in its place.
TPageResponse JsonResponse(const json& Value, int Status = 200) {
  // The default error handler would throw on text that is no UTF-8, so the replacing one is named
  // here; -1 keeps the JSON on one line.
  return {Status, "application/json", Value.dump(-1, ' ', false, json::error_handler_t::replace), {}};
}

TPageResponse ErrorResponse(int Status, const std::string& Reason) {
  return JsonResponse({{"error", Reason}}, Status);
}

std::string Utf8(const String& Text) {
  return StringToUtf8(Text);
}

// Compares every byte whatever the first difference, so the time taken tells nothing.
bool SameToken(const std::string& Given, const std::string& Token) {
  if (Given.size() != Token.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < Given.size(); ++i) difference |= static_cast<unsigned char>(Given[i] ^ Token[i]);
  return difference == 0;
}

// A missing key and an empty value read the same. Refusal relies on this for absent headers, and
// Lines for parameters that were left out.
std::string Value(const std::map<std::string, std::string>& Map, const std::string& Key) {
  auto found = Map.find(Key);
  return found == Map.end() ? std::string() : found->second;
}

// Read asks only for the page's .html, .css and .js names, so whatever is left is the script.
std::string ContentTypeOf(std::string_view Name) {
  if (Name.ends_with(".html")) return "text/html; charset=utf-8";
  if (Name.ends_with(".css")) return "text/css; charset=utf-8";
  return "text/javascript; charset=utf-8";
}

// Gives the CSS form #rrggbb, in the reverse of COLORREF's byte order: 0x00FF8000 has red 00,
// green 80 and blue FF and becomes #0080ff.
std::string Colour(COLORREF Colour) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text = "#";
  // COLORREF holds red in its low byte, then green and blue.
  for (unsigned channel : {Colour & 0xff, (Colour >> 8) & 0xff, (Colour >> 16) & 0xff}) {
    text += Digits[channel >> 4];
    text += Digits[channel & 15];
  }
  return text;
}

json Picture(HBITMAP Bitmap) {
  // A missing bitmap, or one whose image cannot be had, becomes JSON null. Otherwise the pixels go
  // out as one flat list, which the reader has to cut into rows by the width.
  const std::optional<TGdiImage> image = Bitmap ? GetBitmapImage(Bitmap) : std::nullopt;
  if (!image) return nullptr;
  json pixels = json::array();
  for (COLORREF pixel : image->Pixels) pixels.push_back(Colour(pixel));
  return {{"width", image->Width}, {"height", image->Height}, {"pixels", pixels}};
}

json Entries(const std::vector<TBrandingEntry>& Entries) {
  json list = json::array();
  for (const TBrandingEntry& entry : Entries)
    list.push_back({{"title", Utf8(entry.Title)},
                    {"description", Utf8(entry.Description)},
                    {"licence", Utf8(entry.LicenseStatus)},
                    {"sku", Utf8(entry.SKUName)},
                    {"unregistered", entry.IsUnRegistered},
                    {"picture", Picture(entry.Bitmap)}});
  return list;
}

json ListView(TListView& List) {
  json columns = json::array();
  int used = 0;
  for (int i = 0; i < List.Columns()->Count(); ++i) {
    const TListColumn& column = *List.Columns()->Items(i);
    // An auto-sized column takes what the columns before it leave of the list's width: in a list
    // 300 wide, after a column of 100, it gets 200.
    const int width = column.AutoSize() ? List.Width() - used : column.Width();
    columns.push_back({{"caption", Utf8(column.Caption())}, {"width", width}});
    used += width;
  }
  json rows = json::array();
  for (int i = 0; i < List.Items()->Count(); ++i) {
    const TListItem& item = *List.Items()->Item(i);
    rows.push_back({{"caption", Utf8(item.Caption())}, {"checked", item.Checked()}, {"selected", item.Selected()}});
  }
  return {{"checkboxes", List.Checkboxes()}, {"columns", columns}, {"rows", rows}};
}

// A control with its aligned bounds in its parent's client area, and what it shows.
json Control(TControl& Control) {
  json control = {{"class", Utf8(Control.ClassName())}, {"name", Utf8(Control.Name())},
                  {"left", Control.Left()},            {"top", Control.Top()},
                  {"width", Control.Width()},          {"height", Control.Height()},
                  {"visible", Control.Visible()}};
  // As in the VCL, edits and list views are windowed controls too, so they must be tested before
  // TWinControl, or they would be described as panels.
  if (auto* label = dynamic_cast<TLabel*>(&Control)) {
    control["kind"] = "label";
    control["text"] = Utf8(label->Caption());
    control["bold"] = label->Font()->Style().Contains(fsBold);
  } else if (auto* edit = dynamic_cast<TEdit*>(&Control)) {
    control["kind"] = "edit";
    control["text"] = Utf8(edit->Text());
  } else if (auto* list = dynamic_cast<TListView*>(&Control)) {
    control["kind"] = "list";
    control.update(ListView(*list));
  } else if (auto* window = dynamic_cast<TWinControl*>(&Control)) {
    control["kind"] = "panel";
    json children = json::array();
    // The parameter hides the function of the same name, so the recursive call has to be
    // qualified. Each child's position is relative to its own parent, not to the frame.
    for (int i = 0; i < window->ControlCount(); ++i) children.push_back(idehost::Control(*window->Controls(i)));
    control["controls"] = children;
  } else {
    control["kind"] = "other";
  }
  return control;
}

// A column from 1 of a byte index into a line, counting characters as the editor does.
int ColumnOf(std::string_view Line, int16_t ByteIndex) {
  // Only the bytes that lie within the line are converted and counted as characters; each position
  // past its end adds one column. Index 5 in the line "ab" counts 2 characters and 3 positions,
  // which gives column 6.
  const size_t bytes = std::min(Line.size(), static_cast<size_t>(std::max<int16_t>(ByteIndex, 0)));
  return static_cast<int>(AnsiToString(Line.substr(0, bytes)).size() + (ByteIndex - bytes)) + 1;
}

// A field of the view an action's reply shows, when it is a whole number from Least to Most.
std::optional<int> ViewField(const json& View, const char* Name, int Least, int Most) {
  const auto field = View.find(Name);
  if (field == View.end() || !field->is_number_integer()) return std::nullopt;
  const long long value = field->get<long long>();
  if (value < Least || value > Most) return std::nullopt;
  return static_cast<int>(value);
}

// An argument of an action as the script line writes it for its parameter; a text quoted when
// it needs to be, so that any text reads back.
std::string ArgumentWord(const TParameter& Parameter, const json& Value, const std::string& Text) {
  switch (Parameter.Kind) {
    case TParameterKind::pkInteger:
      if (!Value.is_number_integer()) throw EScriptError(Utf8ToString(Parameter.Name + " must be a whole number"));
      if (const int64_t most = Parameter.PageMost ? Parameter.PageMost() : INT64_MAX;
          Value.is_number_unsigned() ? Value.get<uint64_t>() > static_cast<uint64_t>(most) : Value.get<int64_t>() > most)
        throw EScriptError(Utf8ToString(Parameter.Name + " from the page must be at most " + std::to_string(most)));
      return Value.is_number_unsigned() ? std::to_string(Value.get<uint64_t>()) : std::to_string(Value.get<int64_t>());
    case TParameterKind::pkOnOff:
      if (!Value.is_boolean()) throw EScriptError(Utf8ToString(Parameter.Name + " must be true or false"));
      return Value.get<bool>() ? "on" : "off";
    default:
      return ScriptWord(Text);
  }
}

// A message box's buttons by name, in the platform's order.
json BoxButtons(TMsgDlgButtons Buttons) {
  static constexpr std::pair<TMsgDlgBtn, const char*> Names[] = {
      {mbYes, "yes"},     {mbNo, "no"},       {mbOK, "ok"},         {mbCancel, "cancel"},
      {mbAbort, "abort"}, {mbRetry, "retry"}, {mbIgnore, "ignore"}, {mbAll, "all"}};
  json names = json::array();
  for (const auto& [button, name] : Names)
    if (Buttons.Contains(button)) names.push_back(name);
  return names;
}

// The breakpoint dialog's fields an answer carries (expression, logResult, break), all or none.
std::optional<TBreakpointFields> BreakpointFields(const json& Answer) {
  const bool any = Answer.contains("expression") || Answer.contains("logResult") || Answer.contains("break");
  if (!any) return std::nullopt;
  const auto field = [&](const char* name) -> const json& {
    if (!Answer.contains(name))
      throw EScriptError(Utf8ToString(std::string("an answer with the breakpoint's fields needs ") + name));
    return Answer.at(name);
  };
  const json &expression = field("expression"), &logResult = field("logResult"), &doBreak = field("break");
  if (!expression.is_string()) throw EScriptError(u"expression must be text");
  if (!logResult.is_boolean() || !doBreak.is_boolean()) throw EScriptError(u"logResult and break must be true or false");
  return TBreakpointFields{Utf8ToString(expression.get<std::string>()), logResult.get<bool>(), doBreak.get<bool>()};
}

// The lines of an entry that tell of a failure: an error the IDE showed, or a line refused
// ("session.script:LINE: why").
json ErrorRecords(std::string_view Entry) {
  const std::string refused = std::string(SessionScriptName) + ':';
  json records = json::array();
  for (size_t start = 0; start < Entry.size();) {
    const size_t end = std::min(Entry.find('\n', start), Entry.size());
    const std::string_view line = Entry.substr(start, end - start);
    start = end + 1;
    if (line.starts_with("error ")) records.push_back(std::string(line));
    if (!line.starts_with(refused)) continue;
    const size_t digits = line.find_first_not_of("0123456789", refused.size());
    if (digits > refused.size() && digits != std::string_view::npos && line.substr(digits).starts_with(": "))
      records.push_back(std::string(line));
  }
  return records;
}

}  // namespace

TPageRequests::TPageRequests(TIDEFace& IDE, TScriptRunner& Runner, TSessionRecord& Record, std::string Token,
                             int Port)
    : ide_(IDE), runner_(Runner), record_(Record), token_(std::move(Token)), host_("127.0.0.1:" + std::to_string(Port)) {}

TPageResponse TPageRequests::Handle(const TPageRequest& Request) {
  TPageResponse refusal = Refusal(Request);
  // Refusal gives a default response when it has no objection, so the Status of a default
  // TPageResponse must stay 200, or no request would get through.
  if (refusal.Status != 200) return refusal;
  return Request.Method == "GET" ? Read(Request) : Act(Request);
}

TPageResponse TPageRequests::Refusal(const TPageRequest& Request) const {
  // A page of another name that resolves to this address (DNS rebinding) sends its own Host.
  if (Value(Request.Headers, "host") != host_) return ErrorResponse(403, "the Host must be " + host_);
  if (Request.Method != "GET" && Request.Method != "POST")
    return ErrorResponse(405, "only GET and POST are served");
  if (!Request.Path.starts_with('/')) return ErrorResponse(400, "the path must start with /");
  // A read may carry the token in the address the page was opened with; an action only in
  // its header, which no form or link of another site can set.
  const std::string given = Value(Request.Headers, TokenHeader);
  const std::string inAddress = Request.Method == "GET" ? Value(Request.Query, "token") : std::string();
  if (!SameToken(given, token_) && !SameToken(inAddress, token_))
    return ErrorResponse(403, "the request does not carry this server's token");
  if (Request.Body.size() > MaxRequestBodyBytes) return ErrorResponse(413, "the request body is too large");
  return {};
}

TPageResponse TPageRequests::Read(const TPageRequest& Request) {
  const std::string& path = Request.Path;
  const std::string name = path == "/" ? "index.html" : path.substr(1);
  if (const std::optional<std::string_view> file = FindPageFile(name)) {
    std::string text(*file);
    for (size_t at = text.find("__TOKEN__"); at != std::string::npos; at = text.find("__TOKEN__", at))
      text.replace(at, 9, token_);
    return {200, ContentTypeOf(name), text, {}};
  }
  try {
    if (path == "/api/state") return JsonResponse(State());
    if (path == "/api/lines") return JsonResponse(Lines(Request));
    if (path == "/api/menu") return JsonResponse(Menu());
    if (path == "/api/breakpoints") return JsonResponse(Breakpoints());
    if (path == "/api/messages") return JsonResponse(Messages());
    if (path == "/api/options") return JsonResponse(Options());
    if (path == "/api/about") return JsonResponse(Entries(ide_.Services().AboutBox().Entries()));
    if (path == "/api/splash") return JsonResponse(Entries(ide_.Services().SplashScreen().Entries()));
    if (path == "/api/modules") return JsonResponse(Modules());
    if (path == "/api/files") return JsonResponse(OpenableFiles(ide_));
    if (path == "/api/transcript") return {200, "text/plain; charset=utf-8", record_.Transcript(), {}};
    if (path == "/api/script") return {200, "text/plain; charset=utf-8", record_.ScriptText(), SessionScriptName};
  } catch (const EScriptError& bad) {
    return ErrorResponse(400, Utf8(bad.Message()));
  }
  return ErrorResponse(404, "no such page or request");
}

TPageResponse TPageRequests::Act(const TPageRequest& Request) {
  if (Request.Path != "/api/action" && Request.Path != "/api/answer" && Request.Path != "/api/question")
    return ErrorResponse(404, "no such action");
  json action;
  try {
    action = json::parse(Request.Body);
  } catch (const json::exception&) {
    return ErrorResponse(400, "the body is no JSON");
  }
  if (!action.is_object()) return ErrorResponse(400, "the body must be a JSON object");
  if (Request.Path == "/api/question") return Question(action);
  if (Request.Path == "/api/answer") {
    const auto ok = action.find("ok");
    if (ok == action.end() || !ok->is_boolean()) return ErrorResponse(400, "ok must be true or false");
    if (modal_.is_null()) return ErrorResponse(409, "no dialog is open");
    // A tab's answer may come after another's closed the box and the line raised the next:
    // an answer names the box it answers.
    const auto id = action.find("id");
    if (id == action.end() || !id->is_number_integer()) return ErrorResponse(400, "an answer names its dialog's id");
    if (*id != modal_["id"]) return ErrorResponse(409, "that dialog is no longer open");
    TDialogAnswer answer{ok->get<bool>(), std::nullopt};
    try {
      answer.Fields = BreakpointFields(action);
    } catch (const EScriptError& bad) {
      return ErrorResponse(400, Utf8(bad.Message()));
    }
    if (answer.Fields && modal_["kind"] != "breakpoint") return ErrorResponse(400, "only the breakpoint's dialog has fields");
    if (answer.Fields && !answer.Ok) return ErrorResponse(400, "only an OK changes the breakpoint's fields");
    // Fields left as the dialog showed them change nothing: the plain OK says as much.
    if (answer.Fields && Utf8(answer.Fields->Expression) == modal_.value("expression", "") &&
        answer.Fields->LogResult == modal_.value("logResult", false) && answer.Fields->DoBreak == modal_.value("break", true))
      answer.Fields.reset();
    Answer(answer);
    return JsonResponse({{"answered", true}});
  }
  if (!modal_.is_null() || !question_.is_null()) return ErrorResponse(409, "a dialog is open: answer it first");
  if (ide_.HasShutDown()) return ErrorResponse(409, "the IDE has shut down");
  std::string line;
  try {
    line = ActionLine(action);
  } catch (const EScriptError& bad) {
    return ErrorResponse(400, Utf8(bad.Message()));
  }
  // What a line of the page opens is read only from below the folders it may open files from.
  ide_.ConfineOpenedFiles(PermittedFolders(ide_));
  record_.Run(runner_, line, SessionScriptName);
  ide_.ConfineOpenedFiles({});
  // File > Shut down: the IDE shuts down as at a script's end.
  if (runner_.Quitted()) ide_.Shutdown();
  // The server stops once the IDE has shut down: the page keeps the session from this answer.
  if (ide_.HasShutDown())
    return JsonResponse({{"line", line}, {"script", record_.ScriptText()}, {"transcript", record_.Transcript()}});
  json reply = ActionReply(line, action);
  reply["errors"] = ErrorRecords(record_.LastEntry());
  return JsonResponse(reply);
}

TPageResponse TPageRequests::Question(const json& Body) {
  if (const auto file = Body.find("save"); file != Body.end()) {
    if (!modal_.is_null() || !question_.is_null()) return ErrorResponse(409, "a dialog is open: answer it first");
    if (ide_.HasShutDown()) return ErrorResponse(409, "the IDE has shut down");
    const auto modified = [&](const ComPtr<TEditBuffer>& open) {
      return open->Modified() && file->is_string() && ide_.DisplayName(open->GetFileName()) == file->get<std::string>();
    };
    const std::vector<ComPtr<TEditBuffer>> open = ide_.Services().OpenBuffers();
    if (std::none_of(open.begin(), open.end(), modified)) return ErrorResponse(400, "save names no modified open file");
    question_ = {{"id", ++questionsAsked_}, {"text", "Save changes to " + file->get<std::string>() + "?"},
                 {"buttons", {"yes", "no", "cancel"}}};
    return JsonResponse({{"asked", questionsAsked_}});
  }
  const auto id = Body.find("id"), choice = Body.find("choice");
  if (id == Body.end() || choice == Body.end() || !choice->is_string())
    return ErrorResponse(400, "a question is asked with save, answered with id and choice");
  // Another tab may have answered it first: this answer comes too late.
  if (question_.is_null() || *id != question_["id"]) return ErrorResponse(409, "that question is no longer open");
  const json& buttons = question_["buttons"];
  if (std::find(buttons.begin(), buttons.end(), *choice) == buttons.end())
    return ErrorResponse(400, "the choice must be one of the question's buttons");
  questionAnswered_ = {{"id", *id}, {"choice", *choice}};
  question_ = nullptr;
  return JsonResponse({{"answered", true}});
}

// What an action changed, in its own reply, so the page draws it without asking again: the
// state and the lines of the top file the page has in view.
json TPageRequests::ActionReply(const std::string& Line, const json& Action) const {
  json reply = {{"line", Line}, {"state", State()}};
  const auto view = Action.find("view");
  const ComPtr<TEditBuffer> top = ide_.Services().TopBuffer();
  if (top && view != Action.end() && view->is_object()) {
    // The action ran: a view it cannot read only leaves the lines out.
    const std::optional<int> from = ViewField(*view, "from", 1, INT32_MAX),
                             count = ViewField(*view, "count", 0, MaxLinesARequest);
    if (from && count) reply["lines"] = LinesOf(*top, *from, *count);
  }
  return reply;
}

// {"command": NAME, "arguments": [...]}: a command the page may send, with its arguments.
std::string TPageRequests::ActionLine(const json& Action) const {
  const auto name = Action.find("command");
  if (name == Action.end() || !name->is_string()) throw EScriptError(u"the action names no command");
  const TCommand* command = runner_.Find(name->get<std::string>());
  if (!command || !command->PageMaySend())
    throw EScriptError(Utf8ToString("the page does not send '" + name->get<std::string>() + "'"));
  const json arguments = Action.value("arguments", json::array());
  if (!arguments.is_array()) throw EScriptError(u"arguments must be a list");
  return DeclaredLine(*command, arguments);
}

// The arguments in the order of the command's parameters, the optional ones left out as a
// line leaves them. The line is written by the command's grammar and read back by it: what
// the line would refuse is no action.
std::string TPageRequests::DeclaredLine(const TCommand& Command, const json& Arguments) const {
  const std::optional<int> level = Command.LevelOf(Arguments.size(), false);
  const auto usage = [&] { return EScriptError(Utf8ToString("usage: " + Command.Usage())); };
  if (!level) throw usage();
  std::string line = Command.Name();
  size_t at = 0;
  for (const TParameter& parameter : Command.Parameters()) {
    if (parameter.Level > *level) break;
    const json& value = Arguments[at++];
    const bool integral = parameter.Kind == TParameterKind::pkInteger || parameter.Kind == TParameterKind::pkOnOff;
    if (!integral && !value.is_string()) throw EScriptError(Utf8ToString(parameter.Name + " must be text"));
    const std::string text = integral ? std::string() : value.get<std::string>();
    line += ' ' + ArgumentWord(parameter, value, parameter.OpensFile ? PageFileName(text) : text);
  }
  try {
    Command.Parse(ParseScriptLine(line, 1).Arguments);
  } catch (const EScriptUsage&) {
    throw usage();
  }
  return line;
}

std::string TPageRequests::PageFileName(const std::string& Path) const {
  // A file already open is its tab, wherever it is: the page shows it already.
  for (const ComPtr<TEditBuffer>& open : ide_.Services().OpenBuffers())
    if (ide_.DisplayName(open->GetFileName()) == Path) return Path;
  const TOpenableFile file = OpenableFile(ide_, Path);
  if (!file.Refusal.empty()) throw EScriptError(Utf8ToString(file.Refusal));
  return file.Name;
}

void TPageRequests::OpenModal(const TModalEvent& Event) {
  if (Event.MessageBox) {
    modal_ = {{"kind", MessageBoxKind(Event.MessageBox->DlgType)},
              {"text", Utf8(Event.MessageBox->Msg)},
              {"buttons", BoxButtons(Event.MessageBox->Buttons)}};
  } else if (Event.Breakpoint) {
    modal_ = BreakpointJson(*Event.Breakpoint);
    modal_["kind"] = "breakpoint";
  }
  // Every page shows the box until one answers it, and tells this box from the next by its id.
  modal_["id"] = ++modalsOpened_;
  answer_.reset();
}

void TPageRequests::Answer(const TDialogAnswer& Answer) {
  json arguments = {Answer.Ok ? "ok" : "cancel"};
  if (const std::optional<TBreakpointFields>& fields = Answer.Fields)
    arguments.insert(arguments.end(), {Utf8(fields->Expression), fields->LogResult, fields->DoBreak});
  record_.RecordAnswer(DeclaredLine(*runner_.Find("answer"), arguments));
  answer_ = Answer;
  modal_ = nullptr;
}

std::optional<TDialogAnswer> TPageRequests::TakeAnswer() {
  return std::exchange(answer_, std::nullopt);
}

json TPageRequests::State() const {
  json files = json::array();
  const ComPtr<TEditBuffer> top = ide_.Services().TopBuffer();
  json topIndex = nullptr;
  for (const ComPtr<TEditBuffer>& buffer : ide_.Services().OpenBuffers()) {
    if (buffer == top) topIndex = files.size();
    files.push_back({{"name", ide_.DisplayName(buffer->GetFileName())},
                     {"lines", buffer->LineCount()},
                     {"version", buffer->TextVersion()},
                     {"lineBreak", buffer->LineBreak()},
                     {"modified", buffer->Modified()}});
  }
  json state = {{"files", files},
                {"top", topIndex},
                {"modal", modal_},
                {"question", question_},
                {"answered", questionAnswered_},
                {"options", ide_.View().OptionsDialog != nullptr},
                {"shutDown", ide_.HasShutDown()},
                {"title", Utf8(ide_.Settings().Title)},
                {"menu", MenuItems()},
                {"breakpoints", Breakpoints()},
                {"messages", Messages()},
                {"transcriptLength", record_.Transcript().size()}};
  if (top) {
    const TOTAEditPos cursor = top->TopView()->CursorPos();
    state["cursor"] = {{"line", cursor.Line}, {"col", cursor.Col}};
    const TOTACharPos start = top->BlockStart(), after = top->BlockAfter();
    if (!(start == after))
      state["block"] = {{"fromLine", start.Line},
                        {"fromCol", ColumnOf(top->LineBytes(start.Line), start.CharIndex)},
                        {"toLine", after.Line},
                        {"toCol", ColumnOf(top->LineBytes(after.Line), after.CharIndex)}};
  }
  return state;
}

json TPageRequests::Lines(const TPageRequest& Request) const {
  const std::string name = Value(Request.Query, "file");
  ComPtr<TEditBuffer> buffer;
  for (const ComPtr<TEditBuffer>& open : ide_.Services().OpenBuffers())
    if (ide_.DisplayName(open->GetFileName()) == name) buffer = open;
  if (!buffer) throw EScriptError(Utf8ToString("no open file is called '" + name + "'"));
  auto number = [&](const char* key, int fallback) {
    const std::string text = Value(Request.Query, key);
    if (text.empty()) return fallback;
    try {
      return static_cast<int>(IntegerArgument(text, key, 0, INT32_MAX));
    } catch (const EScriptError&) {
      throw EScriptError(Utf8ToString(std::string(key) + " must be a whole number"));
    }
  };
  return LinesOf(*buffer, std::max(number("from", 1), 1), std::clamp(number("count", 100), 0, MaxLinesARequest));
}

json TPageRequests::LinesOf(TEditBuffer& Buffer, int From, int Count) const {
  json lines = json::array();
  // Counted from From, since From + Count may pass INT32_MAX.
  for (int line = From; line - From < Count && line <= Buffer.LineCount(); ++line)
    lines.push_back(Utf8(AnsiToString(Buffer.LineBytes(line))));
  return {{"file", ide_.DisplayName(Buffer.GetFileName())}, {"from", From}, {"total", Buffer.LineCount()},
          {"version", Buffer.TextVersion()}, {"lines", lines}};
}

json TPageRequests::MenuItems() const {
  json items = json::array();
  if (!ide_.EditWindow()) return items;
  const TMenuItem& menu = *ide_.EditWindow()->Popup().Items();
  for (int i = 0; i < menu.Count(); ++i) {
    const TMenuItem& item = *menu.Items(i);
    items.push_back({{"caption", Utf8(item.Caption())}, {"name", Utf8(item.Name())}, {"image", item.ImageIndex()}});
  }
  return items;
}

json TPageRequests::Menu() const {
  json images = json::array();
  if (!ide_.EditWindow()) return {{"items", MenuItems()}, {"images", images}};
  const TPopupActionBar& popup = ide_.EditWindow()->Popup();
  if (const TImageList* list = popup.Images()) {
    for (int index = 0; index < list->Count(); ++index) {
      json pixels = json::array();
      for (int y = 0; y < list->Height(); ++y)
        for (int x = 0; x < list->Width(); ++x)
          pixels.push_back(list->IsTransparent(index, x, y) ? std::string() : Colour(static_cast<COLORREF>(list->Pixel(index, x, y))));
      images.push_back({{"width", list->Width()}, {"height", list->Height()}, {"pixels", pixels}});
    }
  }
  return {{"items", MenuItems()}, {"images", images}};
}

json TPageRequests::BreakpointJson(TBreakpoint& Breakpoint) const {
  return {{"file", ide_.DisplayName(Breakpoint.GetFileName())},
          {"line", Breakpoint.GetLineNumber()},
          {"expression", Utf8(Breakpoint.EvalExpression())},
          {"logResult", Breakpoint.LogResult()},
          {"break", Breakpoint.DoBreak()},
          {"enabled", Breakpoint.Enabled()}};
}

json TPageRequests::Breakpoints() const {
  json list = json::array();
  for (const ComPtr<TBreakpoint>& breakpoint : ide_.Services().Debugger().Breakpoints())
    list.push_back(BreakpointJson(*breakpoint));
  return list;
}

json TPageRequests::Messages() const {
  json list = json::array();
  for (const TToolMessage& message : ide_.Services().Messages().ToolMessages())
    list.push_back({{"prefix", Utf8(message.Prefix)},
                    {"text", Utf8(message.Text)},
                    {"file", ide_.DisplayName(message.FileName)},
                    {"line", message.Line},
                    {"column", message.Column}});
  return list;
}

json TPageRequests::Options() const {
  const TIDEView view = ide_.View();
  const TOptionsDialog* dialog = view.OptionsDialog;
  if (!dialog) return {{"open", false}};
  json pages = json::array();
  for (const String& caption : view.OptionsPageCaptions) pages.push_back(Utf8(caption));
  json options = {{"open", true},
                  {"caption", Utf8(dialog->Form().Caption())},
                  {"page", Utf8(dialog->Page().GetCaption())},
                  {"pages", pages},
                  {"frame", nullptr}};
  if (TCustomFrame* frame = dialog->Frame()) options["frame"] = Control(*frame);
  return options;
}

// The open project as the project pane shows it: the project, which opens its main source,
// then its units in the project's order; files opened from outside it are not its modules.
json TPageRequests::Modules() const {
  json list = json::array();
  TModuleServices& modules = ide_.Services().Modules();
  ComPtr<IOTAProject> project;
  for (int i = 0; i < modules.GetModuleCount() && !project; ++i) project = Supports<IOTAProject>(modules.GetModule(i));
  if (!project) return list;
  const String projectFile = project->GetFileName();
  auto module = [&](const std::string& Name, const char* Kind, const std::filesystem::path& Opens) {
    list.push_back({{"name", Name}, {"kind", Kind}, {"opens", ide_.DisplayName(Utf8ToString(Opens.string()))}});
  };
  try {
    const TProjectData data = LoadProject(Utf8Path(StringToUtf8(projectFile)));
    module(ide_.DisplayName(projectFile), "project", data.MainSource);
    for (const TProjectUnit& unit : data.Units) module(ide_.DisplayName(Utf8ToString(unit.File.string())), "unit", unit.File);
  } catch (const Exception&) {
    // A project changed on disk since it opened that no longer reads: only the project shows.
    list = json::array({{{"name", ide_.DisplayName(projectFile)}, {"kind", "project"}, {"opens", nullptr}}});
  }
  return list;
}

}  // namespace idehost
