/*
 * Puts a wrapper between the plug-in and the IDE's services that notes each wrapped call by name
 * and throws at a chosen one. TFaultInjector binds a wrapped IBorlandIDEServices; from there,
 * queries and returned objects lead to further wrappers through Wrap, so the calls are counted
 * across all of them in one shared TFaultState. A wrapper's method first calls Enter and then
 * forwards to the IDE's object. The bindings are put back when the injector is destroyed, while
 * wrappers still held keep the state alive.
 */
#include "tests/support/FaultInjection.h"

#include <map>
#include <utility>

namespace idehost {

// What the injector and its wrappers share: the calls so far, and the wrapper of each IDE
// object, so one object is always handed out as one wrapper (the plug-in compares references).
struct TFaultState {
  using TKey = std::pair<const void*, const TGUID*>;  // the IDE object's identity, the interface

  // Counted from 1. With 0 no call fails and the calls are just recorded, because Calls has at
  // least one entry when the two are compared.
  int32_t FailingCall = 0;
  std::vector<std::string> Calls;
  // Plain pointers that own nothing: a wrapper enters itself when built and leaves when destroyed.
  // A counted reference here would keep every wrapper alive.
  std::map<TKey, IInterface*> Wrappers;

  // The name is added before the comparison, so the failing call is the last in Calls when it
  // throws. With FailingCall 3, calls 1 and 2 pass, the third throws, and later ones pass again,
  // since the size is then 4 or more.
  void Enter(const char* Name) {
    Calls.emplace_back(Name);
    if (static_cast<int32_t>(Calls.size()) != FailingCall) return;
    throw EInjectedFault(
        Utf8ToString("Injected fault at IDE call " + std::to_string(FailingCall) + ", " + Name));
  }
};

namespace {

using TState = std::shared_ptr<TFaultState>;

// By COM's rule, a query for the base interface gives the same pointer whichever interface of the
// object one starts from. The reference is released at once, so the result is good for comparing
// and not for calling.
const void* Identity(IInterface* Object) {
  return Supports<IInterface>(Object).get();
}

// Left undefined for the general case, so wrapping an interface that has no entry in the table
// below does not compile. It is declared here because Wrap needs it before the wrapper classes
// exist.
template <class I>
struct TWrapperOf;

// The wrapper of Inner as I, made on first use.
template <class I>
ComPtr<I> Wrap(const TState& State, const ComPtr<I>& Inner) {
  // Null stays null, so the plug-in still sees that the IDE had nothing to give.
  if (!Inner) return {};
  const auto found = State->Wrappers.find({Identity(Inner.get()), &I::IID});
  if (found != State->Wrappers.end()) return ComPtr<I>(static_cast<I*>(found->second));
  return ComPtr<I>(new typename TWrapperOf<I>::Type(State, Inner));
}

// Returns whether iid is J's, not whether the object has J: when Inner lacks it, the result is
// true with *obj null. Detach passes the reference on to the caller.
template <class J>
bool QueryWrapped(const TState& State, IInterface* Inner, const TGUID& iid, void** obj) {
  if (iid != J::IID) return false;
  const ComPtr<J> inner = Supports<J>(Inner);
  *obj = inner ? Wrap<J>(State, inner).Detach() : nullptr;
  return true;
}

// Every wrapper answers a query for any interface it can wrap by asking the IDE's object, so
// a module that is a project is seen as one; other interfaces pass through unwrapped.
template <class I>
class TFaulty : public TInterfaced<I> {
 public:
  // The members are set in the order state_, inner_, identity_, so the identity is taken from
  // inner_; the parameter Inner has been moved from by then.
  TFaulty(TState State, ComPtr<I> Inner)
      : state_(std::move(State)), inner_(std::move(Inner)), identity_(Identity(inner_.get())) {
    state_->Wrappers[{identity_, &I::IID}] = static_cast<I*>(this);
  }
  // Uses the stored identity, so no query to the IDE's object is needed while the wrapper is being
  // destroyed.
  ~TFaulty() override { state_->Wrappers.erase({identity_, &I::IID}); }

  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

 protected:
  void Enter(const char* Name) const { state_->Enter(Name); }
  // Objects that a call returns go through here; handed out bare, their own calls would be neither
  // counted nor made to fail.
  template <class J>
  ComPtr<J> Wrapped(const ComPtr<J>& Result) const {
    return Wrap<J>(state_, Result);
  }

  // Shared, so a wrapper the plug-in keeps after the injector has gone can still count and still
  // remove itself from the map.
  TState state_;
  // This reference keeps the IDE's object alive as long as the wrapper, so its address, which is
  // the key in the map, cannot pass to another object meanwhile.
  ComPtr<I> inner_;

 private:
  const void* identity_;
};

// Adds no counted method: the services are reached by QueryInterface, which does not call Enter.
class TFaultyServices : public TFaulty<IBorlandIDEServices> {
 public:
  using TFaulty::TFaulty;
};

class TFaultyEditReader : public TFaulty<IOTAEditReader> {
 public:
  using TFaulty::TFaulty;
  // Enter comes first, so when it throws, the IDE's object is not called and Buffer is left as it
  // was.
  int32_t GetText(int32_t Position, char* Buffer, int32_t Count) override {
    Enter("IOTAEditReader.GetText");
    return inner_->GetText(Position, Buffer, Count);
  }
};

class TFaultyEditView : public TFaulty<IOTAEditView> {
 public:
  using TFaulty::TFaulty;
  TOTAEditPos CursorPos() override {
    Enter("IOTAEditView.CursorPos");
    return inner_->CursorPos();
  }
  int32_t CharPosToPos(TOTACharPos CharPos) override {
    Enter("IOTAEditView.CharPosToPos");
    return inner_->CharPosToPos(CharPos);
  }
};

// A template because plain editors, source editors and edit buffers share this method. The
// recorded name is the same for all three. The base depends on I, hence this-> before its members.
template <class I>
class TFaultyEditorOf : public TFaulty<I> {
 public:
  using TFaulty<I>::TFaulty;
  String GetFileName() override {
    this->Enter("IOTAEditor.GetFileName");
    return this->inner_->GetFileName();
  }
};

// Serves both IOTASourceEditor and IOTAEditBuffer, so a call on a buffer is recorded under the
// source editor's name.
template <class I>
class TFaultySourceEditorOf : public TFaultyEditorOf<I> {
 public:
  using TFaultyEditorOf<I>::TFaultyEditorOf;
  ComPtr<IOTAEditReader> CreateReader() override {
    this->Enter("IOTASourceEditor.CreateReader");
    return this->Wrapped(this->inner_->CreateReader());
  }
  int32_t GetEditViewCount() override {
    this->Enter("IOTASourceEditor.GetEditViewCount");
    return this->inner_->GetEditViewCount();
  }
  ComPtr<IOTAEditView> GetEditView(int32_t Index) override {
    this->Enter("IOTASourceEditor.GetEditView");
    return this->Wrapped(this->inner_->GetEditView(Index));
  }
  TOTACharPos BlockStart() override {
    this->Enter("IOTASourceEditor.BlockStart");
    return this->inner_->BlockStart();
  }
  TOTACharPos BlockAfter() override {
    this->Enter("IOTASourceEditor.BlockAfter");
    return this->inner_->BlockAfter();
  }
};

// Shared by modules, projects and project groups; GetFileName on a project is therefore recorded
// as IOTAModule.GetFileName.
template <class I>
class TFaultyModuleOf : public TFaulty<I> {
 public:
  using TFaulty<I>::TFaulty;
  String GetFileName() override {
    this->Enter("IOTAModule.GetFileName");
    return this->inner_->GetFileName();
  }
  int32_t GetModuleFileCount() override {
    this->Enter("IOTAModule.GetModuleFileCount");
    return this->inner_->GetModuleFileCount();
  }
  // The result is wrapped as a plain IOTAEditor. Asking it for IOTASourceEditor goes through
  // TFaulty's QueryInterface, which gives a second wrapper for the same object.
  ComPtr<IOTAEditor> GetModuleFileEditor(int32_t Index) override {
    this->Enter("IOTAModule.GetModuleFileEditor");
    return this->Wrapped(this->inner_->GetModuleFileEditor(Index));
  }
};

class TFaultyProjectOptions : public TFaulty<IOTAProjectOptions> {
 public:
  using TFaulty::TFaulty;
  TOTAOptionNameArray GetOptionNames() override {
    Enter("IOTAProjectOptions.GetOptionNames");
    return inner_->GetOptionNames();
  }
  Variant Values(const String& Name) override {
    Enter("IOTAProjectOptions.Values");
    return inner_->Values(Name);
  }
};

class TFaultyProject : public TFaultyModuleOf<IOTAProject> {
 public:
  using TFaultyModuleOf::TFaultyModuleOf;
  ComPtr<IOTAProjectOptions> ProjectOptions() override {
    Enter("IOTAProject.ProjectOptions");
    return Wrapped(inner_->ProjectOptions());
  }
};

class TFaultyProjectGroup : public TFaultyModuleOf<IOTAProjectGroup> {
 public:
  using TFaultyModuleOf::TFaultyModuleOf;
  ComPtr<IOTAProject> ActiveProject() override {
    Enter("IOTAProjectGroup.ActiveProject");
    return Wrapped(inner_->ActiveProject());
  }
};

class TFaultyModuleServices : public TFaulty<IOTAModuleServices> {
 public:
  using TFaulty::TFaulty;
  ComPtr<IOTAModule> CurrentModule() override {
    Enter("IOTAModuleServices.CurrentModule");
    return Wrapped(inner_->CurrentModule());
  }
  // Counts as a call like any other: reading the count once and then two modules takes three
  // numbers.
  int32_t GetModuleCount() override {
    Enter("IOTAModuleServices.GetModuleCount");
    return inner_->GetModuleCount();
  }
  ComPtr<IOTAModule> GetModule(int32_t Index) override {
    Enter("IOTAModuleServices.GetModule");
    return Wrapped(inner_->GetModule(Index));
  }
};

class TFaultyEditorServices : public TFaulty<IOTAEditorServices> {
 public:
  using TFaulty::TFaulty;
  ComPtr<IOTAEditView> TopView() override {
    Enter("IOTAEditorServices.TopView");
    return Wrapped(inner_->TopView());
  }
  ComPtr<IOTAEditBuffer> TopBuffer() override {
    Enter("IOTAEditorServices.TopBuffer");
    return Wrapped(inner_->TopBuffer());
  }
};

class TFaultyBreakpoint : public TFaulty<IOTABreakpoint> {
 public:
  using TFaulty::TFaulty;
  String GetFileName() override {
    Enter("IOTABreakpoint.GetFileName");
    return inner_->GetFileName();
  }
  int32_t GetLineNumber() override {
    Enter("IOTABreakpoint.GetLineNumber");
    return inner_->GetLineNumber();
  }
  String EvalExpression() override {
    Enter("IOTABreakpoint.EvalExpression");
    return inner_->EvalExpression();
  }
  // A fault here leaves the breakpoint with its old expression, as the setter behind it is not
  // reached.
  void SetEvalExpression(const String& Value) override {
    Enter("IOTABreakpoint.SetEvalExpression");
    inner_->SetEvalExpression(Value);
  }
  bool LogResult() override {
    Enter("IOTABreakpoint.LogResult");
    return inner_->LogResult();
  }
  void SetLogResult(bool Value) override {
    Enter("IOTABreakpoint.SetLogResult");
    inner_->SetLogResult(Value);
  }
  bool DoBreak() override {
    Enter("IOTABreakpoint.DoBreak");
    return inner_->DoBreak();
  }
  void SetDoBreak(bool Value) override {
    Enter("IOTABreakpoint.SetDoBreak");
    inner_->SetDoBreak(Value);
  }
  bool Edit(bool AllowKeyChanges) override {
    Enter("IOTABreakpoint.Edit");
    return inner_->Edit(AllowKeyChanges);
  }
};

class TFaultyDebuggerServices : public TFaulty<IOTADebuggerServices> {
 public:
  using TFaulty::TFaulty;
  // The arguments are passed on as they come; the new breakpoint is wrapped, so setting it up is
  // counted too.
  ComPtr<IOTABreakpoint> NewSourceBreakpoint(const String& FileName, int32_t LineNumber,
                                             const ComPtr<IOTAProcess>& Process) override {
    Enter("IOTADebuggerServices.NewSourceBreakpoint");
    return Wrapped(inner_->NewSourceBreakpoint(FileName, LineNumber, Process));
  }
};

class TFaultyMessageServices : public TFaulty<IOTAMessageServices> {
 public:
  using TFaulty::TFaulty;
  // LineRef is filled by the IDE's object, so a fault leaves it untouched.
  void AddToolMessage(const String& FileName, const String& MessageStr, const String& PrefixStr,
                      int32_t LineNumber, int32_t ColumnNumber, Pointer Parent, Pointer& LineRef) override {
    Enter("IOTAMessageServices.AddToolMessage");
    inner_->AddToolMessage(FileName, MessageStr, PrefixStr, LineNumber, ColumnNumber, Parent, LineRef);
  }
  void ShowMessageView(const ComPtr<IOTAMessageGroup>& Group) override {
    Enter("IOTAMessageServices.ShowMessageView");
    inner_->ShowMessageView(Group);
  }
};

// clang-format off
template <> struct TWrapperOf<IBorlandIDEServices> { using Type = TFaultyServices; };
// An interface needs a line here to be wrapped at all, and a place in TWrappable as well to be
// wrapped when it is asked for by query.
template <> struct TWrapperOf<IOTAEditReader> { using Type = TFaultyEditReader; };
template <> struct TWrapperOf<IOTAEditView> { using Type = TFaultyEditView; };
template <> struct TWrapperOf<IOTAEditor> { using Type = TFaultyEditorOf<IOTAEditor>; };
template <> struct TWrapperOf<IOTASourceEditor> { using Type = TFaultySourceEditorOf<IOTASourceEditor>; };
template <> struct TWrapperOf<IOTAEditBuffer> { using Type = TFaultySourceEditorOf<IOTAEditBuffer>; };
template <> struct TWrapperOf<IOTAModule> { using Type = TFaultyModuleOf<IOTAModule>; };
template <> struct TWrapperOf<IOTAProject> { using Type = TFaultyProject; };
template <> struct TWrapperOf<IOTAProjectGroup> { using Type = TFaultyProjectGroup; };
template <> struct TWrapperOf<IOTAProjectOptions> { using Type = TFaultyProjectOptions; };
template <> struct TWrapperOf<IOTAModuleServices> { using Type = TFaultyModuleServices; };
template <> struct TWrapperOf<IOTAEditorServices> { using Type = TFaultyEditorServices; };
template <> struct TWrapperOf<IOTABreakpoint> { using Type = TFaultyBreakpoint; };
template <> struct TWrapperOf<IOTADebuggerServices> { using Type = TFaultyDebuggerServices; };
template <> struct TWrapperOf<IOTAMessageServices> { using Type = TFaultyMessageServices; };
// clang-format on

template <class... Is>
struct TInterfaceList {};
// The interfaces of the IDE's contract that a wrapper is made for.
using TWrappable =
    TInterfaceList<IOTAEditReader, IOTAEditView, IOTAEditor, IOTASourceEditor, IOTAEditBuffer, IOTAModule,
                   IOTAProject, IOTAProjectGroup, IOTAProjectOptions, IOTAModuleServices, IOTAEditorServices,
                   IOTABreakpoint, IOTADebuggerServices, IOTAMessageServices>;

// True when iid is one of Js, with *obj the wrapper of what Inner gives for it, or null.
template <class... Js>
bool QueryAnyWrapped(TInterfaceList<Js...>, const TState& State, IInterface* Inner, const TGUID& iid,
                     void** obj) {
  // The fold stops at the first interface whose IID matches, so *obj is written at most once.
  return (QueryWrapped<Js>(State, Inner, iid, obj) || ...);
}

template <class I>
HRESULT TFaulty<I>::QueryInterface(const TGUID& iid, void** obj) {
  if (TInterfaced<I>::QueryInterface(iid, obj) == S_OK) return S_OK;
  const bool wrappable = QueryAnyWrapped(TWrappable(), state_, inner_.get(), iid, obj);
  // A null here means that the interface is known but this object lacks it, such as IOTAProject
  // asked of a module that is no project.
  if (wrappable) return *obj ? S_OK : E_NOINTERFACE;
  // The caller gets the IDE's own object here, and calls made on it are not counted.
  return inner_->QueryInterface(iid, obj);
}

}  // namespace

// Keeps the services bound at this moment, to wrap them now and restore them later.
TFaultInjector::TFaultInjector(TProcessBindings& Bindings, int32_t FailingCall)
    : bindings_(Bindings), state_(std::make_shared<TFaultState>()), saved_(BorlandIDEServices) {
  // Set before the wrapper is bound, so the number already holds for the first call that arrives.
  state_->FailingCall = FailingCall;
  bindings_.BindServices(Wrap<IBorlandIDEServices>(state_, saved_));
}

TFaultInjector::~TFaultInjector() {
  // From here on, whoever takes the services from the bindings gets the ones bound before the
  // injector.
  bindings_.BindServices(saved_);
}

// Refers to the live list, which grows with each further call; copy it to keep a snapshot or to
// use it after the injector has gone.
const std::vector<std::string>& TFaultInjector::Calls() const {
  return state_->Calls;
}

}  // namespace idehost
