#include "host/files/HiveStore.h"

#include <optional>
#include <system_error>
#include <vector>

#include "hosting/WholeFiles.h"

namespace idehost {
namespace {

namespace fs = std::filesystem;

// A key this process made, or a value it set, as a path below the root.
struct TChange {
  String Path;
  std::optional<TRegistryValue> Value;  // none: the key itself
};

// The same data of the same type; the name is matched by the caller, without regard to case.
bool SameContent(const TRegistryValue* Old, const TRegistryValue& Value) {
  return Old && Old->Type == Value.Type && Old->Data == Value.Data;
}

String SubKeyPath(const String& Path, const String& Name) {
  return Path.empty() ? Name : Path + u"\\" + Name;
}

void CollectChanges(const TRegistryKey& Key, const String& Path, const TRegistryHive& Saved,
                    std::vector<TChange>& Changes) {
  const TRegistryKey* before = Saved.FindKey(Path);
  if (!before) Changes.push_back({Path, std::nullopt});
  for (const TRegistryValue& value : Key.Values()) {
    const TRegistryValue* old = before ? before->FindValue(value.Name) : nullptr;
    if (!SameContent(old, value)) Changes.push_back({Path, value});
  }
  for (const auto& subKey : Key.SubKeys()) CollectChanges(*subKey, SubKeyPath(Path, subKey->Name()), Saved, Changes);
}

// What Hive holds beyond what Saved does.
std::vector<TChange> Changes(const TRegistryHive& Hive, const TRegistryHive& Saved) {
  std::vector<TChange> changes;
  CollectChanges(Hive.Root(), {}, Saved, changes);
  return changes;
}

void Apply(const std::vector<TChange>& Changes, TRegistryHive& Hive) {
  for (const TChange& change : Changes) {
    TRegistryKey& key = Hive.CreateKey(change.Path);
    if (change.Value) key.SetValue(*change.Value);
  }
}

// Puts Source's keys and values into Target in place, so open handles keep their keys; what
// only Target holds stays. True when Target changed.
bool MergeInto(TRegistryKey& Target, const TRegistryKey& Source) {
  bool changed = false;
  for (const TRegistryValue& value : Source.Values()) {
    if (SameContent(Target.FindValue(value.Name), value)) continue;
    Target.SetValue(value);
    changed = true;
  }
  for (const auto& subKey : Source.SubKeys()) {
    changed |= !Target.FindSubKey(subKey->Name());
    changed |= MergeInto(Target.CreateSubKey(subKey->Name()), *subKey);
  }
  return changed;
}

TRegistryHive Copy(const TRegistryHive& Hive) {
  TRegistryHive copy;
  MergeInto(copy.Root(), Hive.Root());
  return copy;
}

}  // namespace

THiveStore::THiveStore(TRegistryHive& Hive, fs::path File, TReport Report, TErrorReport ReportError)
    : hive_(Hive), file_(std::move(File)), report_(std::move(Report)), reportError_(std::move(ReportError)) {}

void THiveStore::Load() {
  RefreshCurrentUserHive();
  TRegistryHive stored;
  const TFileResult result = ReadRegistryFile(file_, stored, &form_);
  MergeInto(hive_.Root(), stored.Root());
  saved_ = std::move(stored);
  PublishCurrentUserHive();
  if (!result.Failed()) return;
  damage_ = Utf8ToString(result.Reason);
  report_("registry " + StringToUtf8(damage_) +
              " (running with the settings read before it; the file will not be written)",
          true);
}

void THiveStore::Save() {
  try {
    SaveChanges();
  } catch (const Exception& error) {
    reportError_(error);
  }
}

void THiveStore::Opening() {
  // A damaged hive runs on with what was read of it.
  if (!damage_.empty()) return;
  try {
    TRegistryHive stored;
    if (ReadRegistryFile(file_, stored).Status != TFileStatus::fsDone) return;
    RefreshCurrentUserHive();
    TakeIn(std::move(stored));
  } catch (const Exception& error) {
    reportError_(error);
  }
}

void THiveStore::SaveChanges() {
  RefreshCurrentUserHive();
  const std::vector<TChange> changes = Changes(hive_, saved_);
  if (changes.empty()) return;
  const std::string file = file_.string();
  if (!damage_.empty()) {
    if (!refusalTold_)
      report_("registry " + file + ": not written, as it could not be read at start-up (" +
                  StringToUtf8(damage_) + ")",
              true);
    refusalTold_ = true;
    return;
  }
  std::error_code ignored;  // a folder that cannot be made fails the lock, which says why
  fs::create_directories(file_.has_parent_path() ? file_.parent_path() : fs::path("."), ignored);
  const TFileLock lock(file_);
  if (lock.Result().Failed()) throw ERegistryFileError(Utf8ToString("Cannot write " + file + ": " + lock.Result().Reason));
  TRegistryHive stored;
  TRegistryFileForm form = form_;
  const TFileResult read = ReadRegistryFile(file_, stored, &form);
  if (read.Failed()) {
    report_("registry " + read.Reason + " (so it is left as it is: the changes are not written)", true);
    return;
  }
  if (read.Status == TFileStatus::fsMissing) form = form_;
  Apply(changes, stored);
  const std::optional<String> formChanged = SaveRegistryFile(stored, file_, form);
  form_ = formChanged ? TRegistryFileForm::rffUtf16 : form;
  if (formChanged) report_("registry " + StringToUtf8(*formChanged), false);
  TakeIn(std::move(stored));
}

void THiveStore::TakeIn(TRegistryHive Stored) {
  const std::vector<TChange> unsaved = Changes(hive_, saved_);
  saved_ = Copy(Stored);
  Apply(unsaved, Stored);
  if (MergeInto(hive_.Root(), Stored.Root())) PublishCurrentUserHive();
}

}  // namespace idehost
