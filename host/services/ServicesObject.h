// The IDE's services object: answers a query for each service it has been given, so a
// test or a script can build one that lacks any service.
#pragma once

#include <vector>

#include "ide/ToolsAPI.h"

namespace idehost {

class TServicesObject : public TInterfaced<IBorlandIDEServices> {
 public:
  // Offers Service under I's GUID (only that one: services are asked for by exact GUID).
  template <Interface I>
  void Offer(const ComPtr<I>& Service) {
    Withdraw(I::IID);
    services_.push_back({I::IID, Service.get(), ComPtr<IInterface>(Service)});
  }
  void Withdraw(const TGUID& IID);
  // Drops every service, so the references they hold back to the host go too.
  void Clear() { services_.clear(); }

  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;

 private:
  struct Entry {
    TGUID IID;
    void* Interface;  // the service seen as the interface of that GUID
    ComPtr<IInterface> Keep;
  };
  std::vector<Entry> services_;
};

}  // namespace idehost
