/*
 * Finds published fields and methods by linear search, so the earliest of two entries with the
 * same name wins.
 */
#include "platform/vcl/Published.h"

const TPublished::TField* TPublished::FindField(const String& Name) const {
  for (const TField& field : fields_)
    if (SameText(field.Name, Name)) return &field;
  return nullptr;
}

const std::any* TPublished::FindMethod(const String& Name) const {
  for (const TPublishedMethod& method : methods_)
    if (SameText(method.Name, Name)) return &method.Bound;
  return nullptr;
}
