#include "host/files/HiveStore.h"

#include <optional>
#include <system_error>
#include <vector>

#include "platformhost/WholeFiles.h"

namespace idehost {
namespace {

namespace fs = std::filesystem;

using TChange = TRegistryChange;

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

// Makes Target's key at Path hold what Source does, in place, so open handles keep the keys
// that stay; what Source lacks goes. True when Target changed.
bool SyncInto(TRegistryHive& Target, const String& Path, const TRegistryKey& Source) {
  TRegistryKey& target = Target.CreateKey(Path);
  bool changed = false;
  std::vector<String> gone;
  for (const TRegistryValue& value : target.Values())
    if (!Source.FindValue(value.Name)) gone.push_back(value.Name);
  for (const String& name : gone) changed |= target.DeleteValue(name);
  for (const TRegistryValue& value : Source.Values()) {
    if (SameContent(target.FindValue(value.Name), value)) continue;
    target.SetValue(value);
    changed = true;
  }
  gone.clear();
  for (const auto& subKey : target.SubKeys())
    if (!Source.FindSubKey(subKey->Name())) gone.push_back(subKey->Name());
  for (const String& name : gone) changed |= Target.DeleteKey(SubKeyPath(Path, name));
  for (const auto& subKey : Source.SubKeys()) {
    changed |= !target.FindSubKey(subKey->Name());
    changed |= SyncInto(Target, SubKeyPath(Path, subKey->Name()), *subKey);
  }
  return changed;
}

TRegistryHive Copy(const TRegistryHive& Hive) {
  TRegistryHive copy;
  MergeInto(copy.Root(), Hive.Root());
  return copy;
}

// Whether two hives hold the same keys and values, names compared as the registry does.
bool SameHive(const TRegistryHive& A, const TRegistryHive& B) {
  TRegistryHive copy = Copy(A);
  return !SyncInto(copy, {}, B.Root());
}

}  // namespace

TStoredEdit EditStoredHive(const fs::path& File, TRegistryFileForm& Form,
                           const std::function<void(TRegistryHive&)>& Change) {
  const std::string file = File.string();
  std::error_code ignored;  // a folder that cannot be made fails the lock, which says why
  fs::create_directories(File.has_parent_path() ? File.parent_path() : fs::path("."), ignored);
  const TFileLock lock(File);
  if (lock.Result().Failed()) throw ERegistryFileError(Utf8ToString("Cannot write " + file + ": " + lock.Result().Reason));
  // Under the lock no other writer is at work: a temporary file of the hive's is a leftover.
  RemoveStaleTemporaryFiles(File);
  TStoredEdit edit;
  TRegistryFileForm form = Form;
  std::string bytes;
  edit.Read = ReadWholeFile(File, bytes);
  if (edit.Read.Failed()) {
    edit.Read.Reason = file + ": cannot be read: " + edit.Read.Reason;
    return edit;
  }
  if (edit.Read.Status == TFileStatus::fsDone) {
    edit.Read = ParseRegistryText(bytes, Utf8ToString(file), edit.Stored, &form);
    if (edit.Read.Failed()) return edit;
  }
  const TRegistryHive before = Copy(edit.Stored);
  Change(edit.Stored);
  if (edit.Read.Status == TFileStatus::fsDone && SameHive(before, edit.Stored)) {
    Form = form;
    return edit;
  }
  // What is unchanged keeps its bytes where the file allows; else the whole hive is written.
  const std::optional<std::string> edited =
      edit.Read.Status == TFileStatus::fsDone ? EditedRegistryText(bytes, Changes(edit.Stored, before), form)
                                              : std::nullopt;
  if (edited) {
    if (const TFileResult written = ReplaceWholeFile(File, *edited); written.Failed())
      throw ERegistryFileError(Utf8ToString("Cannot write " + file + ": " + written.Reason));
    Form = form;
    return edit;
  }
  edit.FormChanged = SaveRegistryFile(edit.Stored, File, form);
  Form = edit.FormChanged ? TRegistryFileForm::rffUtf16 : form;
  return edit;
}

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
    refusal_.clear();
  } catch (const Exception& error) {
    // A refusal that stays (a read-only file) is told at its first save, not at every one.
    if (error.Message() == refusal_) return;
    refusal_ = error.Message();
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
  if (!damage_.empty()) {
    if (!refusalTold_)
      report_("registry " + file_.string() + ": not written, as it could not be read at start-up (" +
                  StringToUtf8(damage_) + ")",
              true);
    refusalTold_ = true;
    return;
  }
  TStoredEdit edit = EditStoredHive(file_, form_, [&](TRegistryHive& stored) { Apply(changes, stored); });
  if (edit.Read.Failed()) {
    report_("registry " + edit.Read.Reason + " (so it is left as it is: the changes are not written)", true);
    return;
  }
  if (edit.FormChanged) report_("registry " + StringToUtf8(*edit.FormChanged), false);
  TakeIn(std::move(edit.Stored));
}

void THiveStore::TakeIn(TRegistryHive Stored) {
  const std::vector<TChange> unsaved = Changes(hive_, saved_);
  saved_ = Copy(Stored);
  Apply(unsaved, Stored);
  // What another process deleted goes here too, unless this process changed it since.
  if (SyncInto(hive_, {}, Stored.Root())) PublishCurrentUserHive();
}

}  // namespace idehost
