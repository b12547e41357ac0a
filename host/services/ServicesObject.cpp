/*
 * Answers interface queries from a list searched by exact GUID, then from the base class; a
 * service found gains a reference that the caller must release.
 */
#include "host/services/ServicesObject.h"

namespace idehost {

void TServicesObject::Withdraw(const TGUID& iid) {
  std::erase_if(services_, [&](const Entry& entry) { return entry.IID == iid; });
}

HRESULT TServicesObject::QueryInterface(const TGUID& iid, void** obj) {
  for (const Entry& entry : services_) {
    if (entry.IID == iid) {
      entry.Keep->_AddRef();
      *obj = entry.Interface;
      return S_OK;
    }
  }
  return TInterfaced::QueryInterface(iid, obj);
}

}  // namespace idehost
