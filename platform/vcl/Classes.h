// Components: objects with an owner that frees them, a name unique among the owner's
// components, and interface queries that do not count (the owner decides the lifetime).
#pragma once

#include <vector>

#include "platform/rtl/System.h"
#include "platform/vcl/Published.h"

DECLARE_EXCEPTION(EComponentError, Exception)

enum class TComponentStateE : uint8_t { csLoading };
using enum TComponentStateE;
using TComponentState = TSet<TComponentStateE>;

class TComponent : public TObject, public IInterface {
  DECLARE_CLASS(TComponent)
 public:
  explicit TComponent(TComponent* AOwner);
  // Tells those that asked for a free notification, frees the owned components, last
  // first, and leaves the owner's list.
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const String& Name() const { return name_; }
  // EComponentError when the owner already owns a component of that name (letter case
  // ignored), when the name is not a valid identifier, or when the owner publishes a field
  // of that name that cannot hold this component. The owner's field of the old name is
  // cleared and the one of the new name set.
  void SetName(const String& NewName);
  // csLoading while the form reader reads the component.
  TComponentState ComponentState() const { return state_; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int Index) const;
  TComponent* FindComponent(const String& AName) const;

  // Moves a component into or out of this component's ownership, setting or clearing the
  // published field of its name.
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  // Where the form reader nests this component: controls take a window control as their
  // parent, menu items join a menu. Components that have no place ignore it.
  virtual void SetParentComponent(TComponent* Value);

  // Asks to be told, through FreeNotify, when AComponent is freed; AComponent is told
  // likewise when this one goes.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

 protected:
  // Subclasses that implement interfaces answer them here, with no reference added.
  virtual bool GetInterface(const TGUID& IID, void** Obj);
  // The fields and methods the class publishes for the components it owns and the forms
  // it reads.
  virtual void Publish(TPublished& Published);
  // Called once the form reader has read the whole form this component belongs to.
  virtual void Loaded();
  virtual void FreeNotify(TComponent* AComponent);

 private:
  friend class TReader;
  // The published field named AName: EComponentError when it cannot hold AComponent;
  // SetField puts Value (null clears) into it. Names without a field are left alone.
  void CheckField(const String& AName, TComponent* AComponent);
  void SetField(const String& AName, TComponent* Value);

  TComponent* owner_ = nullptr;
  String name_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  TComponentState state_;
};

using TComponentClass = TClass;

// Creates a component of a registered class (or any class with a component constructor).
TComponent* CreateComponentOfClass(TComponentClass AClass, TComponent* AOwner);

// Classes known by name to the form-resource reader.
void RegisterClass(TComponentClass AClass);
TComponentClass FindClass(const String& Name);  // null when unknown

// A plain reference to a component someone else owns: it empties itself when the
// component is freed, so it never names a freed one.
template <class T>
class TComponentReference : public TComponent {
 public:
  TComponentReference() : TComponent(nullptr) {}
  T* Get() const { return target_; }
  void Set(T* Target) {
    if (Target == target_) return;
    if (target_) RemoveFreeNotification(target_);
    target_ = Target;
    if (target_) FreeNotification(target_);
  }

 protected:
  void FreeNotify(TComponent* AComponent) override {
    if (AComponent == target_) target_ = nullptr;
  }

 private:
  T* target_ = nullptr;
};

// A component class Base that also implements the interfaces Is; its references to them
// do not count, like the component's own.
template <class Base, Interface... Is>
class TComponentImpl : public Base, public Is... {
 public:
  using Base::Base;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return Base::QueryInterface(IID, Obj); }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

 protected:
  bool GetInterface(const TGUID& IID, void** Obj) override {
    return GetInterfaceOf<Is...>(this, IID, Obj) || Base::GetInterface(IID, Obj);
  }
};
