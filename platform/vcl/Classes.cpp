#include "platform/vcl/Classes.h"

#include <algorithm>
#include <map>

DEFINE_COMPONENT_CLASS(TComponent, TObject)

TComponent::TComponent(TComponent* AOwner) {
  // The name is still empty here, so no clash can arise and no field is set; SetName does that
  // later.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Both sides drop the link before FreeNotify runs, and the list is read afresh on each pass, so
  // the called component may change its own links.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    std::erase(other->freeNotifies_, this);
    other->FreeNotify(this);
  }
  // Taking the component off the list and clearing its owner first keeps its destructor from
  // calling RemoveComponent on this one.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    components_.pop_back();
    last->owner_ = nullptr;
    delete last;
  }
  if (owner_) owner_->RemoveComponent(this);
}

// ASCII letters, digits and underscores only: "_a1" passes, "1a" and the empty name do not.
static bool IsValidIdent(const String& name) {
  auto isAlpha = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
  auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  if (name.empty() || !isAlpha(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char16_t c) { return isAlpha(c) || isDigit(c); });
}

void TComponent::SetName(const String& NewName) {
  if (NewName == name_) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError(u"'" + NewName + u"' is not a valid component name");
  if (owner_) {
    TComponent* existing = owner_->FindComponent(NewName);
    // Finding this component itself is no clash, so "edit1" can become "Edit1".
    if (existing && existing != this)
      throw EComponentError(u"A component named " + NewName + u" already exists");
    owner_->CheckField(NewName, this);
    owner_->SetField(name_, nullptr);
  }
  name_ = NewName;
  if (owner_) owner_->SetField(name_, this);
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) RaiseListIndexError(Index);
  return components_[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(const String& AName) const {
  // Unnamed components never match, so an owner can hold several of them.
  if (AName.empty()) return nullptr;
  for (TComponent* component : components_)
    if (SameText(component->Name(), AName)) return component;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent->owner_ == this) return;
  // Checked before the component leaves its old owner, so a refusal changes nothing.
  if (FindComponent(AComponent->name_))
    throw EComponentError(u"A component named " + AComponent->name_ + u" already exists");
  CheckField(AComponent->name_, AComponent);
  // Must come before owner_ is set below, since RemoveComponent sets it to null.
  if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
  components_.push_back(AComponent);
  AComponent->owner_ = this;
  SetField(AComponent->name_, AComponent);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  auto it = std::find(components_.begin(), components_.end(), AComponent);
  if (it == components_.end()) return;
  components_.erase(it);
  AComponent->owner_ = nullptr;
  SetField(AComponent->name_, nullptr);
}

void TComponent::SetParentComponent(TComponent*) {}

// The link is stored once on both sides, so whichever component goes first can reach the other.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) != freeNotifies_.end()) return;
  freeNotifies_.push_back(AComponent);
  AComponent->freeNotifies_.push_back(this);
}

// Ends the notification in both directions, whichever side asked for it.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  std::erase(freeNotifies_, AComponent);
  std::erase(AComponent->freeNotifies_, this);
}

void TComponent::Publish(TPublished&) {}

// Overrides must call this one, or csLoading stays set.
void TComponent::Loaded() {
  state_.Exclude(csLoading);
}

void TComponent::FreeNotify(TComponent*) {}

void TComponent::CheckField(const String& AName, TComponent* AComponent) {
  if (AName.empty()) return;
  TPublished published;
  Publish(published);
  const TPublished::TField* field = published.FindField(AName);
  if (field && !field->CanHold(AComponent))
    throw EComponentError(u"Field " + AName + u" of " + ClassName() + u" cannot hold a " +
                          AComponent->ClassName());
}

void TComponent::SetField(const String& AName, TComponent* Value) {
  if (AName.empty()) return;
  TPublished published;
  Publish(published);
  if (const TPublished::TField* field = published.FindField(AName)) field->Assign(Value);
}

HRESULT TComponent::QueryInterface(const TGUID& IID, void** Obj) {
  if (GetInterface(IID, Obj)) return S_OK;
  *Obj = nullptr;
  return E_NOINTERFACE;
}

bool TComponent::GetInterface(const TGUID& IID, void** Obj) {
  if (IID != IInterface::IID) return false;
  *Obj = static_cast<IInterface*>(this);
  return true;
}

TComponent* CreateComponentOfClass(TComponentClass AClass, TComponent* AOwner) {
  if (!AClass || !AClass->CreateComponent)
    throw EInvalidOperation(u"Class " + String(AClass ? AClass->Name : u"(none)") + u" cannot be created");
  return AClass->CreateComponent(AOwner);
}

static std::map<String, TComponentClass>& ClassRegistry() {
  // Built on first use, so RegisterClass works from static initialisers in whatever order they
  // run.
  static std::map<String, TComponentClass> registry;
  return registry;
}

void RegisterClass(TComponentClass AClass) {
  ClassRegistry()[AsciiLowerCase(AClass->Name)] = AClass;
}

TComponentClass FindClass(const String& Name) {
  auto it = ClassRegistry().find(AsciiLowerCase(Name));
  return it == ClassRegistry().end() ? nullptr : it->second;
}
