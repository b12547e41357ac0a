/*
 * Builds and fills components from form text. ReadComponentText parses the whole text into a tree,
 * then a TReader walks it depth first: each nested object is created or found, marked as loading,
 * named and placed if new, and given its properties before its children are read. Values reach
 * setters as TReaderValue, which checks the type, and Guard adds line and path to what a setter
 * throws. Loaded runs only once the whole form is in. InitInheritedComponent does one such read
 * per class resource, ancestors first, so a descendant's form can alter inherited components.
 */
#include "platform/vcl/FormReader.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/PropertyTable.h"
#include "platform/win32/SysInit.h"

using TPropertyLookup = std::function<const TPropertySetter*(const String& Name)>;

// Reads one form into its root; a friend of TComponent for the loading state, the
// published names and Loaded.
class TReader {
 public:
  TReader(TComponent* Root, const String& SourceName) : root_(Root), source_(SourceName) {
    Root->Publish(published_);
  }

  void Read(const TFormObject& Form) {
    BeginLoading(root_);
    try {
      ReadRoot(Form);
    } catch (...) {
      // No half-read form: what this read created goes again.
      for (TComponent* component : loading_)
        if (std::find(created_.begin(), created_.end(), component) == created_.end())
          component->state_.Exclude(csLoading);
      // Newest first: a child is created after the window control around it, which frees its child
      // controls with itself, so the other order would delete a child twice.
      for (auto it = created_.rbegin(); it != created_.rend(); ++it) delete *it;
      throw;
    }
    // Waits for the whole tree, so a component's Loaded can count on the properties and siblings
    // from this form being in place.
    for (TComponent* component : loading_) component->Loaded();
  }

  String Where(int Line) const { return SourceLinePrefix(source_, Line); }

  const std::any& Method(const String& Name) const {
    const std::any* method = published_.FindMethod(Name);
    if (!method) throw EConvertError(u"Method " + Name + u" not found");
    return *method;
  }

  void ReadProperties(TObject& Instance, const TPropertyLookup& Lookup,
                      const std::vector<TFormProperty>& Properties, const String& Path);

 private:
  // Keeps a window control from laying out its children until they are all read.
  class TAlignHold {
   public:
    // A component that is no window control is passed over. The destructor also runs when a child
    // fails, before Read deletes what was created.
    explicit TAlignHold(TComponent* component) : window_(dynamic_cast<TWinControl*>(component)) {
      if (window_) window_->DisableAlign();
    }
    ~TAlignHold() {
      if (window_) window_->EnableAlign();
    }
    TAlignHold(const TAlignHold&) = delete;
    TAlignHold& operator=(const TAlignHold&) = delete;

   private:
    TWinControl* window_;
  };

  void BeginLoading(TComponent* component) {
    // Lists a component once even when two inherited objects name it, so this read calls its
    // Loaded once.
    if (component->state_.Contains(csLoading)) return;
    component->state_.Include(csLoading);
    loading_.push_back(component);
  }

  static String PathOf(const TFormObject& Object) {
    return Object.Name.empty() ? Object.ClassName : Object.Name;
  }

  // Runs Step; a platform error it raises becomes an EReadError naming the line and Path.
  void Guard(int Line, const String& Path, const std::function<void()>& Step) const {
    try {
      Step();
    } catch (const EFilerError&) {
      // Already carries its place: a fault inside a collection item keeps the item's line, not
      // that of the property around it.
      throw;
    } catch (const Exception& e) {
      throw EReadError(Where(Line) + u"Error reading " + Path + u": " + e.Message());
    }
  }

  void ReadRoot(const TFormObject& Form) {
    // The root exists already, so its class name in the text serves only as the path in errors
    // when it has no name.
    if (!Form.Name.empty()) Guard(Form.Line, PathOf(Form), [&] { root_->SetName(Form.Name); });
    ReadBody(root_, Form);
  }

  void ReadBody(TComponent* Component, const TFormObject& Object) {
    const TClass cls = Component->ClassType();
    ReadProperties(
        *Component, [cls](const String& name) { return FindProperty(cls, name); }, Object.Properties,
        PathOf(Object));
    // Taken after the component's own properties and released after the last child, so a layout
    // asked for in between runs with all the children there.
    TAlignHold hold(Component);
    for (const TFormObject& child : Object.Children) ReadObject(child, Component);
  }

  void ReadObject(const TFormObject& Object, TComponent* Enclosing) {
    TComponent* component = Object.Inherited ? FindInherited(Object) : Create(Object);
    BeginLoading(component);
    if (!Object.Inherited)
      Guard(Object.Line, PathOf(Object), [&] {
        component->SetName(Object.Name);
        component->SetParentComponent(Enclosing);
      });
    ReadBody(component, Object);
  }

  TComponent* FindInherited(const TFormObject& Object) const {
    // Searching the root is enough at any depth, because Create makes the root the owner of what
    // it builds.
    TComponent* component = root_->FindComponent(Object.Name);
    if (!component) throw EReadError(Where(Object.Line) + u"Ancestor for '" + Object.Name + u"' not found");
    return component;
  }

  // A new component of the object's class, owned by the root.
  TComponent* Create(const TFormObject& Object) {
    const TComponentClass cls = FindClass(Object.ClassName);
    if (!cls) throw EClassNotFound(Where(Object.Line) + u"Class " + Object.ClassName + u" not found");
    TComponent* component = nullptr;
    Guard(Object.Line, PathOf(Object), [&] { component = CreateComponentOfClass(cls, root_); });
    // Recorded before it is named or placed, so a failure in either step still frees it.
    created_.push_back(component);
    return component;
  }

  TComponent* root_;
  const String& source_;
  TPublished published_;
  std::vector<TComponent*> created_;  // in the order of creation
  std::vector<TComponent*> loading_;  // root first
};

namespace {

// A property's value with what the reader knows around it.
class TReaderValue final : public TPropertyValue {
 public:
  // Holds references only, so it must not outlive the setter call it is made for.
  TReaderValue(TReader& Reader, const TFormProperty& Property, const String& Path)
      : reader_(Reader), property_(Property), path_(Path) {}

  TValueType Type() const override { return Value().Type; }

  int64_t AsInteger() const override {
    Expect(vaInteger, u"Integer expected");
    return Value().Integer;
  }

  bool AsBoolean() const override {
    if (Value().Type == vaIdent && SameText(Value().Text, u"True")) return true;
    if (Value().Type == vaIdent && SameText(Value().Text, u"False")) return false;
    throw EConvertError(u"True or False expected");
  }

  String AsString() const override {
    Expect(vaString, u"String expected");
    return Value().Text;
  }

  String AsIdent() const override {
    Expect(vaIdent, u"Identifier expected");
    return Value().Text;
  }

  std::vector<String> AsSet() const override {
    Expect(vaSet, u"Set expected");
    return Value().Set;
  }

  const std::any& AsMethod() const override { return reader_.Method(AsIdent()); }

  void ReadCollection(const TPropertyTable& ItemTable, const std::function<TObject&()>& Add) const override {
    Expect(vaCollection, u"Collection expected");
    const TPropertyLookup lookup = [&ItemTable](const String& name) { return ItemTable.Find(name); };
    for (size_t i = 0; i < Value().Items.size(); ++i) {
      const TFormItem& item = Value().Items[i];
      // Paths grow as reading goes deeper: property Columns of Grid1 is Grid1.Columns, its first
      // item Grid1.Columns[0], and that item's Width Grid1.Columns[0].Width.
      const String itemPath = path_ + u"[" + IntToStr(i) + u"]";
      reader_.ReadProperties(Add(), lookup, item.Properties, itemPath);
    }
  }

 private:
  const TFormValue& Value() const { return property_.Value; }
  void Expect(TValueType type, const char16_t* message) const {
    if (Value().Type != type) throw EConvertError(message);
  }

  TReader& reader_;
  const TFormProperty& property_;
  const String& path_;
};

}  // namespace

void TReader::ReadProperties(TObject& Instance, const TPropertyLookup& Lookup,
                             const std::vector<TFormProperty>& Properties, const String& Path) {
  for (const TFormProperty& property : Properties) {
    const String path = Path + u"." + property.Name;
    const TPropertySetter* setter = Lookup(property.Name);
    if (!setter)
      throw EReadError(Where(property.Line) + u"Error reading " + path + u": Property " + property.Name +
                       u" does not exist");
    Guard(property.Line, path, [&] { (*setter)(Instance, TReaderValue(*this, property, path)); });
  }
}

namespace {

// Counts the forms being read at once: a frame nested in a form reads its own layout while
// the form's read goes on, and a layout that nests its own class would never end.
class TReadDepth {
 public:
  explicit TReadDepth(const String& SourceName) {
    // Checked before counting: a constructor that throws gets no destructor call, so the count
    // would stay one too high.
    if (underway_ >= MaxFormDepth) throw EReadError(SourceName + u"(1): Forms nested too deeply");
    ++underway_;
  }
  ~TReadDepth() { --underway_; }
  TReadDepth(const TReadDepth&) = delete;
  TReadDepth& operator=(const TReadDepth&) = delete;

 private:
  static inline int underway_ = 0;
};

}  // namespace

void ReadComponentText(TComponent* Root, std::string_view Text, const String& SourceName) {
  // Parsed in full before the root is touched, so a syntax error leaves it as it was.
  const TFormObject form = ParseFormText(Text, SourceName);
  const TReadDepth depth(SourceName);
  TReader(Root, SourceName).Read(form);
}

bool ReadComponentResource(TComponent* Instance, HMODULE Module, const String& ResourceName) {
  const HRSRC info = FindResourceW(Module, WideText(ResourceName.c_str()), RT_RCDATA);
  const HGLOBAL data = info ? LoadResource(Module, info) : nullptr;
  if (!data) return false;
  // Views the resource in place; the size comes from the module, as the data need not end in a
  // zero.
  const std::string_view text(static_cast<const char*>(LockResource(data)), SizeofResource(Module, info));
  if (text.starts_with("TPF0"))
    throw EReadError(ResourceName + u"(1): Binary form resources are not supported");
  ReadComponentText(Instance, text, ResourceName);
  return true;
}

namespace {

String AsciiUpperCase(const String& text) {
  String result = text;
  for (char16_t& c : result) c = AsciiUpper(c);
  return result;
}

}  // namespace

// The walk ends at null when RootAncestor is not among the ancestors, and then nothing is read.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
  std::vector<TClass> classes;
  TClass cls = Instance->ClassType();
  for (; cls && cls != RootAncestor; cls = cls->Parent) classes.push_back(cls);
  if (!cls) return false;
  bool found = false;
  // With TChild derived from TBase and RootAncestor directly above, classes holds TChild, TBase,
  // and the reverse walk reads TBASE, then TCHILD. The read stands left of ||, so an earlier
  // success does not skip it.
  for (auto it = classes.rbegin(); it != classes.rend(); ++it)
    found = ReadComponentResource(Instance, ModuleFromAddress(*it), AsciiUpperCase((*it)->Name)) || found;
  return found;
}
