// Components: objects with an owner that frees them, a name unique among the owner's
// components, and interface queries that do not count (the owner decides the lifetime).
#pragma once

#include <vector>

#include "platform/rtl/System.h"

DECLARE_EXCEPTION(EComponentError, Exception)

class TComponent : public TObject, public IInterface {
  DECLARE_CLASS(TComponent)
 public:
  explicit TComponent(TComponent* AOwner);
  // Frees the owned components, last first, and leaves the owner's list.
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const String& Name() const { return name_; }
  // EComponentError when the owner already owns a component of that name (letter case
  // ignored) or when the name is not a valid identifier.
  void SetName(const String& NewName);

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int Index) const;
  TComponent* FindComponent(const String& AName) const;

  // Moves a component into or out of this component's ownership.
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

 protected:
  // Subclasses that implement interfaces answer them here, with no reference added.
  virtual bool GetInterface(const TGUID& iid, void** obj);

 private:
  TComponent* owner_ = nullptr;
  String name_;
  std::vector<TComponent*> components_;
};

using TComponentClass = TClass;

// Creates a component of a registered class (or any class with a component constructor).
TComponent* CreateComponentOfClass(TComponentClass cls, TComponent* AOwner);

// Classes known by name to the form-resource reader.
void RegisterClass(TComponentClass cls);
TComponentClass FindClass(const String& name);  // null when unknown

// A component class Base that also implements the interfaces Is; its references to them
// do not count, like the component's own.
template <class Base, Interface... Is>
class TComponentImpl : public Base, public Is... {
 public:
  using Base::Base;
  HRESULT QueryInterface(const TGUID& iid, void** obj) override { return Base::QueryInterface(iid, obj); }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

 protected:
  bool GetInterface(const TGUID& iid, void** obj) override {
    return GetInterfaceOf<Is...>(this, iid, obj) || Base::GetInterface(iid, obj);
  }
};
