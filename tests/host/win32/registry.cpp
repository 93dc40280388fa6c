// Registry part of the host layer: an in-memory tree below the predefined roots.
// Key names are compared without case and kept as written. Subkeys enumerate in the order they
// were created (as on Windows 9x; NT and Wine enumerate in sorted order). Values hold any type.
#include "tests/host/win32/host_control.h"
#include "tests/host/win32/host_internal.h"

#include <string.h>

#include <memory>

namespace host {
namespace internal {
namespace {

// Keeps a tree of keys, each with its child keys and values, and a map from open handles to keys
// in that tree. The Reg functions first pass REGISTRY_FAULT, which counts the call and may make it
// fail, then turn the handle into a key with KeyOf, split the path and walk down with Child. The
// test helpers take another way in: Resolve walks from HKEY_LOCAL_MACHINE, so they need no handle,
// are not counted and ignore writesDenied. A test arms faults or denies writes beforehand, and
// ResetRegistry drops the tree, the handles and those settings together.
struct Value {
    std::string name;  // "" is the default value
    DWORD type;
    std::vector<unsigned char> data;
};

// Owned jointly by its parent and by the handles open on it. A deleted key leaves its parent's
// list but lives on while a handle holds it; the deleted flag lets KeyOf refuse such a handle.
struct Key {
    std::string name;
    std::vector<std::shared_ptr<Key>> children;
    std::vector<Value> values;
    bool deleted = false;
};

// Index i stands for the predefined handle 0x80000000 + i, so roots[2] is HKEY_LOCAL_MACHINE. Root
// creates each one on first use.
std::shared_ptr<Key> roots[4];
// Opening one key twice gives two entries that share the same Key, and each must be closed.
std::map<ULONG_PTR, std::shared_ptr<Key>> openKeys;
ULONG_PTR nextKeyHandle = 0x00E00004;

std::string faultFunction;
// Which matching call is to fail, counted from 1; 0 means that no fault is armed.
unsigned faultAt = 0;
// Matching calls seen since the fault was armed.
unsigned faultSeen = 0;
LONG faultError = ERROR_ACCESS_DENIED;
unsigned registryCalls = 0;
bool writesDenied = false;

std::shared_ptr<Key> Root(int i) {
    if (!roots[i]) roots[i] = std::make_shared<Key>();
    return roots[i];
}

// The key a handle leads to: a predefined root or an open key.
std::shared_ptr<Key> KeyOf(HKEY key, LONG* error) {
    ULONG_PTR v = (ULONG_PTR)key;
    // The predefined roots need no entry in openKeys: 0x80000002 leads to Root(2).
    if (v >= 0x80000000UL && v <= 0x80000003UL) return Root((int)(v - 0x80000000UL));
    auto it = openKeys.find(v);
    if (it == openKeys.end()) {
        *error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    // The entry stays in openKeys until RegCloseKey, so a deleted key can be told from a handle
    // that was closed.
    if (it->second->deleted) {
        *error = ERROR_KEY_DELETED;
        return nullptr;
    }
    return it->second;
}

std::shared_ptr<Key> Child(const std::shared_ptr<Key>& key, const std::string& name) {
    for (auto& c : key->children)
        if (SameName(c->name, name)) return c;
    return nullptr;
}

// Splits a relative path at backslashes. A path that starts with a backslash or holds an empty
// component is refused, as Windows refuses it.
bool SplitPath(const char* path, std::vector<std::string>* parts) {
    parts->clear();
    // No path means the key itself: success with no parts, which leaves the callers' walk where it
    // started.
    if (!path || !*path) return true;
    std::string p(path);
    if (p[0] == '\\') return false;
    size_t start = 0;
    // The bound includes p.size() so that a trailing backslash yields one last empty part. For
    // "a\b\" of size 4 the parts a and b are taken, then start is 4, the part is empty and end is
    // 4, so the loop ends well. In "a\\b" the empty part ends at 2, before the end of the path,
    // and the path is refused.
    while (start <= p.size()) {
        size_t end = p.find('\\', start);
        if (end == std::string::npos) end = p.size();
        std::string part = p.substr(start, end - start);
        if (part.empty()) {
            if (end == p.size()) break;  // a single trailing backslash is accepted
            return false;
        }
        if (part.size() > 255) return false;
        parts->push_back(part);
        start = end + 1;
    }
    return true;
}

HKEY NewHandle(const std::shared_ptr<Key>& key) {
    ULONG_PTR h = nextKeyHandle;
    nextKeyHandle += 4;
    openKeys[h] = key;
    return (HKEY)h;
}

// A null name means the default value, stored as "". The pointer leads into the key's vector, so
// it must not be used after a value has been added there.
Value* FindValue(const std::shared_ptr<Key>& key, const char* name) {
    std::string n = name ? name : "";
    for (Value& v : key->values)
        if (SameName(v.name, n)) return &v;
    return nullptr;
}

// Goes down the whole subtree, because a handle may be open on a subkey and must report
// ERROR_KEY_DELETED too.
void MarkDeleted(const std::shared_ptr<Key>& key) {
    key->deleted = true;
    for (auto& c : key->children) MarkDeleted(c);
}

// Resolves a path below HKEY_LOCAL_MACHINE for the test helpers, creating it when asked.
std::shared_ptr<Key> Resolve(const std::string& path, bool create) {
    std::vector<std::string> parts;
    // The whole path is checked before the walk, so a malformed one creates no keys.
    if (!SplitPath(path.c_str(), &parts)) return nullptr;
    std::shared_ptr<Key> key = Root(2);
    for (const std::string& part : parts) {
        std::shared_ptr<Key> c = Child(key, part);
        if (!c) {
            if (!create) return nullptr;
            c = std::make_shared<Key>();
            c->name = part;
            key->children.push_back(c);
        }
        key = c;
    }
    return key;
}

}  // namespace

bool RegistryFaultDue(const char* function, LONG* error) {
    // Runs before the fault is examined, so an action due at this call can still arm a fault that
    // strikes this very call.
    ObserveRegistryCall(function);
    ++registryCalls;
    if (faultAt == 0) return false;
    if (!faultFunction.empty() && faultFunction != function) return false;
    // With a function named and faultAt at 2, its first call raises faultSeen to 1 and goes on,
    // and its second reaches 2 and fails. An empty function name counts the calls of every
    // function.
    if (++faultSeen != faultAt) return false;
    // Disarms the fault, so that it strikes once and later calls work again.
    faultAt = 0;
    *error = faultError;
    return true;
}

void ResetRegistry() {
    writesDenied = false;
    for (auto& r : roots) r.reset();
    // Must be cleared along with the roots, or the old keys would live on behind their handles.
    // nextKeyHandle is not set back, so old handle numbers are not given out again.
    openKeys.clear();
    faultFunction.clear();
    faultAt = 0;
    faultSeen = 0;
    registryCalls = 0;
}

}  // namespace internal

using namespace internal;

// There is one fault at a time: arming another replaces it and restarts the count, and n = 0
// disarms it.
void FailRegistryCall(const std::string& function, unsigned n, LONG error) {
    faultFunction = function;
    faultAt = n;
    faultSeen = 0;
    faultError = error;
}
void DenyRegistryWrites(bool deny) {
    writesDenied = deny;
}

// Includes calls that an armed fault made fail, since they are counted before the fault is
// examined.
unsigned RegistryCallCount() {
    return registryCalls;
}
size_t OpenRegistryKeys() {
    return openKeys.size();
}

void RegistryCreateKey(const std::string& path) {
    Resolve(path, true);
}
// Creates missing keys on the way and does nothing for a malformed path. An existing value keeps
// its place and the spelling of its name.
void RegistrySetValue(const std::string& path, const std::string& name, DWORD type,
                      const std::vector<unsigned char>& data) {
    std::shared_ptr<Key> key = Resolve(path, true);
    if (!key) return;
    Value* v = FindValue(key, name.c_str());
    if (v) {
        v->type = type;
        v->data = data;
    } else {
        key->values.push_back(Value{name, type, data});
    }
}
void RegistrySetString(const std::string& path, const std::string& name, const std::string& text) {
    std::vector<unsigned char> data(text.begin(), text.end());
    // The stored size includes the NUL: "ab" becomes 3 bytes.
    data.push_back(0);
    RegistrySetValue(path, name, REG_SZ, data);
}
bool RegistryKeyExists(const std::string& path) {
    return Resolve(path, false) != nullptr;
}
// False for a missing key as well as a missing value; type and data may be null when not wanted.
bool RegistryGetValue(const std::string& path, const std::string& name, DWORD* type,
                      std::vector<unsigned char>* data) {
    std::shared_ptr<Key> key = Resolve(path, false);
    if (!key) return false;
    Value* v = FindValue(key, name.c_str());
    if (!v) return false;
    if (type) *type = v->type;
    if (data) *data = v->data;
    return true;
}
std::vector<std::string> RegistrySubkeys(const std::string& path) {
    std::vector<std::string> names;
    std::shared_ptr<Key> key = Resolve(path, false);
    if (key)
        for (auto& c : key->children) names.push_back(c->name);
    return names;
}

}  // namespace host

using namespace host;
using namespace host::internal;

// Returns from the function that uses it. It stands first in each Reg function, so a call with bad
// arguments is counted as well, and a faulted call has changed nothing in the tree.
#define REGISTRY_FAULT(name)                          \
    do {                                              \
        LONG faultCode;                               \
        if (RegistryFaultDue(name, &faultCode)) return faultCode; \
    } while (0)

LONG WINAPI RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    REGISTRY_FAULT("RegOpenKeyExA");
    if (!result) return ERROR_INVALID_PARAMETER;
    // While writes are denied, a single requested right outside KEY_READ, such as KEY_SET_VALUE,
    // refuses the open. This is tested before the handle and the path.
    if (writesDenied && (access & ~(REGSAM)KEY_READ)) return ERROR_ACCESS_DENIED;
    LONG error = ERROR_SUCCESS;
    std::shared_ptr<Key> key = KeyOf(parent, &error);
    if (!key) return error;
    std::vector<std::string> parts;
    if (!SplitPath(subKey, &parts)) return ERROR_BAD_PATHNAME;
    for (const std::string& part : parts) {
        key = Child(key, part);
        if (!key) return ERROR_FILE_NOT_FOUND;
    }
    *result = NewHandle(key);
    return ERROR_SUCCESS;
}

// Opens the path and creates what is missing. Once one component is new, those below it are new
// too, so created tells whether the last key was made by this call.
static LONG CreateKey(HKEY parent, LPCSTR subKey, PHKEY result, LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    // Refuses even a key that already exists, since this call asks for creation.
    if (writesDenied) return ERROR_ACCESS_DENIED;
    LONG error = ERROR_SUCCESS;
    std::shared_ptr<Key> key = KeyOf(parent, &error);
    if (!key) return error;
    std::vector<std::string> parts;
    if (!SplitPath(subKey, &parts)) return ERROR_BAD_PATHNAME;
    bool created = false;
    for (const std::string& part : parts) {
        std::shared_ptr<Key> c = Child(key, part);
        if (!c) {
            c = std::make_shared<Key>();
            c->name = part;
            key->children.push_back(c);
            created = true;
        }
        key = c;
    }
    *result = NewHandle(key);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG WINAPI RegCreateKeyExA(HKEY parent, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                            PHKEY result, LPDWORD disposition) {
    REGISTRY_FAULT("RegCreateKeyExA");
    return CreateKey(parent, subKey, result, disposition);
}

LONG WINAPI RegCreateKeyA(HKEY parent, LPCSTR subKey, PHKEY result) {
    REGISTRY_FAULT("RegCreateKeyA");
    return CreateKey(parent, subKey, result, NULL);
}

LONG WINAPI RegCloseKey(HKEY key) {
    // A fault here returns before the erase, so the handle stays open and still counts in
    // OpenRegistryKeys.
    REGISTRY_FAULT("RegCloseKey");
    ULONG_PTR v = (ULONG_PTR)key;
    if (v >= 0x80000000UL && v <= 0x80000003UL) return ERROR_SUCCESS;
    // Erases by number without KeyOf, so that a handle to a deleted key can still be closed.
    if (openKeys.erase(v) == 0) return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

// A name that does not fit the buffer (NUL included) gives ERROR_MORE_DATA, as on Windows.
LONG WINAPI RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize) {
    REGISTRY_FAULT("RegEnumKeyA");
    LONG error = ERROR_SUCCESS;
    std::shared_ptr<Key> k = KeyOf(key, &error);
    if (!k) return error;
    // The index is a position among the present children. Deleting a child moves the later ones
    // down by one, so a loop that deletes as it enumerates has to ask for index 0 again.
    if (index >= k->children.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& n = k->children[index]->name;
    if (!name || n.size() + 1 > nameSize) return ERROR_MORE_DATA;
    memcpy(name, n.c_str(), n.size() + 1);
    return ERROR_SUCCESS;
}

LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass,
                          LPDWORD classSize, PFILETIME lastWrite) {
    REGISTRY_FAULT("RegEnumKeyExA");
    if (!nameSize) return ERROR_INVALID_PARAMETER;
    LONG error = ERROR_SUCCESS;
    std::shared_ptr<Key> k = KeyOf(key, &error);
    if (!k) return error;
    if (index >= k->children.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& n = k->children[index]->name;
    // The size counts the NUL on the way in but not on the way out: "abc" needs at least 4 and
    // reports 3. When the name does not fit, *nameSize is left as it was.
    if (!name || n.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    memcpy(name, n.c_str(), n.size() + 1);
    *nameSize = (DWORD)n.size();
    if (keyClass && classSize && *classSize > 0) keyClass[0] = 0;
    if (classSize) *classSize = 0;
    if (lastWrite) *lastWrite = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

// With data null and a size given, reports the size. A short buffer gives ERROR_MORE_DATA and
// the size needed; the buffer's content is then not defined.
LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    REGISTRY_FAULT("RegQueryValueExA");
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    LONG error = ERROR_SUCCESS;
    std::shared_ptr<Key> k = KeyOf(key, &error);
    if (!k) return error;
    Value* v = FindValue(k, valueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    // A caller may ask for the type alone, or merely whether the value exists.
    if (!dataSize) return ERROR_SUCCESS;
    DWORD needed = (DWORD)v->data.size();
    if (data) {
        if (*dataSize < needed) {
            *dataSize = needed;
            return ERROR_MORE_DATA;
        }
        // Skipped for an empty value, whose vector may have no storage to copy from.
        if (needed) memcpy(data, v->data.data(), needed);
    }
    *dataSize = needed;
    return ERROR_SUCCESS;
}

LONG WINAPI RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD, LPDWORD subKeys,
                             LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                             LPDWORD maxValueLen, LPDWORD securityDescriptor, PFILETIME lastWrite) {
    REGISTRY_FAULT("RegQueryInfoKeyA");
    LONG error = ERROR_SUCCESS;
    std::shared_ptr<Key> k = KeyOf(key, &error);
    if (!k) return error;
    if (keyClass && classSize && *classSize > 0) keyClass[0] = 0;
    if (classSize) *classSize = 0;
    if (subKeys) *subKeys = (DWORD)k->children.size();
    // Name lengths leave out the NUL, so a buffer for RegEnumKeyA must be one larger: with "Run"
    // as the longest subkey this gives 3 and the buffer needs 4. Data lengths further down are in
    // bytes, as stored.
    if (maxSubKeyLen) {
        DWORD m = 0;
        for (auto& c : k->children) m = c->name.size() > m ? (DWORD)c->name.size() : m;
        *maxSubKeyLen = m;
    }
    if (maxClassLen) *maxClassLen = 0;
    if (values) *values = (DWORD)k->values.size();
    DWORD maxName = 0, maxData = 0;
    for (const Value& v : k->values) {
        if (v.name.size() > maxName) maxName = (DWORD)v.name.size();
        if (v.data.size() > maxData) maxData = (DWORD)v.data.size();
    }
    if (maxValueNameLen) *maxValueNameLen = maxName;
    if (maxValueLen) *maxValueLen = maxData;
    if (securityDescriptor) *securityDescriptor = 0;
    if (lastWrite) *lastWrite = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    REGISTRY_FAULT("RegSetValueExA");
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    if (writesDenied) return ERROR_ACCESS_DENIED;
    LONG error = ERROR_SUCCESS;
    std::shared_ptr<Key> k = KeyOf(key, &error);
    if (!k) return error;
    // Comes before the value is touched, so a refused allocation leaves the old value whole.
    if (!AllocationAllowed()) return ERROR_NOT_ENOUGH_MEMORY;
    // Null data with size 0 passes the check above and gives an empty value.
    std::vector<unsigned char> bytes(data, data + dataSize);
    Value* v = FindValue(k, valueName);
    if (v) {
        v->type = type;
        v->data = bytes;
    } else {
        k->values.push_back(Value{valueName ? valueName : "", type, bytes});
    }
    return ERROR_SUCCESS;
}

// Windows 9x deletes the key with all its subkeys; NT refuses a key that has subkeys. The layer
// follows 9x.
LONG WINAPI RegDeleteKeyA(HKEY parent, LPCSTR subKey) {
    REGISTRY_FAULT("RegDeleteKeyA");
    if (writesDenied) return ERROR_ACCESS_DENIED;
    LONG error = ERROR_SUCCESS;
    std::shared_ptr<Key> key = KeyOf(parent, &error);
    if (!key) return error;
    std::vector<std::string> parts;
    if (!SplitPath(subKey, &parts)) return ERROR_BAD_PATHNAME;
    // A key cannot be deleted through its own handle with an empty path; it has to be named below
    // its parent.
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    // Stops one short of the end, to reach the parent of the key to delete: for "a\b\c" it walks a
    // and b, and c is then sought among b's children.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        key = Child(key, parts[i]);
        if (!key) return ERROR_FILE_NOT_FOUND;
    }
    for (auto it = key->children.begin(); it != key->children.end(); ++it) {
        if (SameName((*it)->name, parts.back())) {
            // Has to come before the erase, which drops the parent's reference and may free the
            // key.
            MarkDeleted(*it);
            key->children.erase(it);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}
