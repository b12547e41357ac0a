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

// File's lock, or ERegistryFileError naming File when it cannot be taken.
TFileLock LockToWrite(const fs::path& File) {
  try {
    return TFileLock(File);
  } catch (const EFileSystemError& refusal) {
    throw ERegistryFileError(u"Cannot write " + Utf8ToString(File.string()) + u": " + refusal.Message());
  }
}

}  // namespace

TRegistryHive EditStoredHive(const fs::path& File, TRegistryFileForm& Form,
                             const std::function<void(TRegistryHive&)>& Change, const TNotify& Notify) {
  const String file = Utf8ToString(File.string());
  std::error_code ignored;  // a folder that cannot be made fails the lock, which says why
  fs::create_directories(File.has_parent_path() ? File.parent_path() : fs::path("."), ignored);
  const TFileLock lock = LockToWrite(File);
  // Under the lock no other writer is at work: a temporary file of the hive's is a leftover.
  RemoveStaleTemporaryFiles(File);
  TRegistryFileForm form = Form;
  const std::optional<std::string> bytes = ReadRegistryBytes(File);
  TRegistryHive stored;
  if (bytes) ParseRegistryText(*bytes, file, stored, &form);
  const TRegistryHive before = Copy(stored);
  Change(stored);
  if (bytes && SameHive(before, stored)) {
    Form = form;
    return stored;
  }
  // What is unchanged keeps its bytes where the file allows; else the whole hive is written.
  const std::optional<std::string> edited =
      bytes ? EditedRegistryText(*bytes, Changes(stored, before), form) : std::nullopt;
  if (!edited) {
    Form = SaveRegistryFile(stored, File, form, Notify);
    return stored;
  }
  try {
    ReplaceWholeFile(File, *edited);
  } catch (const EFileSystemError& refusal) {
    throw ERegistryFileError(u"Cannot write " + file + u": " + refusal.Message());
  }
  Form = form;
  return stored;
}

THiveStore::THiveStore(TRegistryHive& Hive, fs::path File, TNotify Notify, TFailure Fail)
    : hive_(Hive), file_(std::move(File)), notify_(std::move(Notify)), fail_(std::move(Fail)) {}

void THiveStore::Load() {
  RefreshCurrentUserHive();
  TRegistryHive stored;
  try {
    ReadRegistryFile(file_, stored, &form_);
  } catch (const EMalformedInput& damage) {
    damage_ = damage.Message();
  } catch (const EFileSystemError& refusal) {
    damage_ = refusal.Message();
  }
  MergeInto(hive_.Root(), stored.Root());
  saved_ = std::move(stored);
  PublishCurrentUserHive();
  if (damage_.empty()) return;
  fail_(EHiveKept(damage_ + u" (running with the settings read before it; the file will not be written)"));
}

void THiveStore::Save() {
  try {
    SaveChanges();
    refusal_.clear();
  } catch (const Exception& error) {
    // A refusal that stays (a read-only file) is told at its first save, not at every one.
    if (error.Message() == refusal_) return;
    refusal_ = error.Message();
    fail_(error);
  }
}

void THiveStore::Opening() {
  // A damaged hive runs on with what was read of it.
  if (!damage_.empty()) return;
  // A file another process left unreadable is told by the next save, which reads it again.
  try {
    TRegistryHive stored;
    if (!ReadRegistryFile(file_, stored)) return;
    RefreshCurrentUserHive();
    TakeIn(std::move(stored));
  } catch (const EMalformedInput&) {
  } catch (const EFileSystemError&) {
  } catch (const Exception& error) {
    fail_(error);
  }
}

void THiveStore::SaveChanges() {
  RefreshCurrentUserHive();
  const std::vector<TChange> changes = Changes(hive_, saved_);
  if (changes.empty()) return;
  if (!damage_.empty()) {
    if (!refusalTold_)
      fail_(EHiveKept(Utf8ToString(file_.string()) + u": not written, as it could not be read at start-up (" +
                      damage_ + u")"));
    refusalTold_ = true;
    return;
  }
  const auto kept = [this](const Exception& why) {
    fail_(EHiveKept(why.Message() + u" (so it is left as it is: the changes are not written)"));
  };
  TRegistryHive stored;
  try {
    stored = EditStoredHive(file_, form_, [&](TRegistryHive& hive) { Apply(changes, hive); }, notify_);
  } catch (const EMalformedInput& damage) {
    return kept(damage);
  } catch (const EFileSystemError& refusal) {
    return kept(refusal);
  }
  TakeIn(std::move(stored));
}

void THiveStore::TakeIn(TRegistryHive Stored) {
  const std::vector<TChange> unsaved = Changes(hive_, saved_);
  saved_ = Copy(Stored);
  Apply(unsaved, Stored);
  // What another process deleted goes here too, unless this process changed it since.
  if (SyncInto(hive_, {}, Stored.Root())) PublishCurrentUserHive();
}

}  // namespace idehost
