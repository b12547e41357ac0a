#include "host/services/ServicesObject.h"

namespace idehost {

void TServicesObject::Withdraw(const TGUID& IID) {
  std::erase_if(services_, [&](const Entry& entry) { return entry.IID == IID; });
}

HRESULT TServicesObject::QueryInterface(const TGUID& IID, void** Obj) {
  for (const Entry& entry : services_) {
    if (entry.IID == IID) {
      entry.Keep->_AddRef();
      *Obj = entry.Interface;
      return S_OK;
    }
  }
  return TInterfaced::QueryInterface(IID, Obj);
}

}  // namespace idehost
