// What a class publishes by name, as the platform's published section does: fields that hold
// the owned component of the same name, and methods that the events of a form bind to.
#pragma once

#include <any>
#include <functional>
#include <vector>

#include "platform/rtl/System.h"

class TComponent;

// A transient list built by TComponent::Publish; the fields it names must outlive it.
class TPublished {
 public:
  struct TField {
    String Name;
    std::function<bool(TComponent*)> CanHold;  // null always fits
    std::function<void(TComponent*)> Assign;
  };

  // Slot holds the owned component named Name, or null while there is none.
  template <class C>
  TPublished& Field(const char16_t* Name, C*& Slot) {
    fields_.push_back({Name, [](TComponent* component) { return !component || dynamic_cast<C*>(component); },
                       [&Slot](TComponent* component) { Slot = dynamic_cast<C*>(component); }});
    return *this;
  }

  // Handler, bound to Self, answers events named Name of the type TMethod<Args...>.
  template <class Obj, class... Args>
  TPublished& Method(const char16_t* Name, Obj* Self, void (Obj::*Handler)(Args...)) {
    methods_.push_back({Name, std::any(TMethod<Args...>(Self, Handler))});
    return *this;
  }

  // Letter case is ignored, as in all names of the platform; null when there is none.
  const TField* FindField(const String& Name) const;
  // The bound method as a TMethod of its own type; null when there is none.
  const std::any* FindMethod(const String& Name) const;

 private:
  struct TPublishedMethod {
    String Name;
    std::any Bound;
  };
  std::vector<TField> fields_;
  std::vector<TPublishedMethod> methods_;
};
