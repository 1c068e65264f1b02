#pragma once
// Disposables (subscriptions and other resources ended by one Dispose call) collected in a list
// and ended together.
#include <exception>
#include <vector>

#include "engine/core/Disposable.hpp"

namespace Quorvel {

class IDisposableList {
public:
  virtual ~IDisposableList() = default;
  virtual std::vector<eng::DisposablePtr>& ListDisposable() = 0;
};

class IDisposableExtension {
public:
  // Registers `disposable` in the list and returns it (subscribe and register in one expression).
  static eng::DisposablePtr AddTo(eng::DisposablePtr disposable, IDisposableList& disposableList) {
    disposableList.ListDisposable().push_back(disposable);
    return disposable;
  }
};

class IDisposableListExtension {
public:
  static void AddDisposableList(IDisposableList& disposableList, eng::DisposablePtr disposable) {
    disposableList.ListDisposable().push_back(std::move(disposable));
  }
  // Disposes every element in list order and empties the list. What a Dispose registers while
  // this runs stays in the list for the next call. A Dispose that throws does not stop the rest
  // (nothing would be left to end them by): the first error is rethrown once all have run.
  static void DisposeAll(IDisposableList& disposableList) {
    std::vector<eng::DisposablePtr> items = std::move(disposableList.ListDisposable());
    disposableList.ListDisposable().clear();
    std::exception_ptr first;
    for (auto& d : items) {
      if (!d) continue;
      try {
        d->Dispose();
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
  }
};

} // namespace Quorvel
