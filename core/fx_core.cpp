/*
 * Keeps the engine's shared state: generic values, the descriptor shorthands, text forms for
 * numbers, points and object handles, and the adapter and filter registries. A point travels as a
 * tagged string of two numbers in the current locale's notation. An object travels as a tagged
 * number issued by a locked process-wide handle table, so a string never carries an address.
 * Filters keep a descriptor list; SetValue checks values by their type and marks the filter
 * modified, and reading "Output" runs Apply only when something changed since. Both registries are
 * created on first registration and looked up in registration order by case-insensitive name.
 */
#include "core/fx_core.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

// ---------------------------------------------------------------------------
// Variant

const std::string& TfxVariant::AsString() const {
  // A function-local static, so the returned reference stays valid whatever this variant holds or
  // later becomes.
  static const std::string kEmpty;
  return IsString() ? std::get<2>(FData) : kEmpty;
}

uint32_t TfxVariant::AsColor() const {
  double d = AsNumber();
  // NaN and the infinities give 0, since fmod has no defined result for them.
  if (!std::isfinite(d)) return 0;
  // Keep the low 32 bits, as an integer carrying $AARRGGBB does.
  double wrapped = std::fmod(std::trunc(d), 4294967296.0);
  // Wraps negatives into the unsigned range: -1 truncates to -1, fmod keeps -1, adding 2^32 gives
  // 4294967295 ($FFFFFFFF); 4294967297 likewise becomes 1.
  if (wrapped < 0) wrapped += 4294967296.0;
  return static_cast<uint32_t>(wrapped);
}

// ---------------------------------------------------------------------------
// Descriptors

TfxValueRec MakeValueRec(const std::string& name, const std::string& desc, TfxValueType type,
                         const TfxVariant& def, const TfxVariant& min, const TfxVariant& max) {
  // The last field is Default, and Value starts as that same default.
  return TfxValueRec{name, desc, type, def, min, max, def};
}

TfxFilterRec MakeFilterRec(const std::string& name, const std::string& desc,
                           std::vector<TfxValueRec> values) {
  return TfxFilterRec{name, desc, std::move(values)};
}

TfxValueRec FloatValue(const std::string& name, const std::string& desc, double def, double min,
                       double max) {
  return MakeValueRec(name, desc, feValueFloat, def, min, max);
}

TfxValueRec PointValue(const std::string& name, const std::string& desc, float x, float y) {
  // Min and max are stored as encoded points; SetValue stores any point string for this type
  // without comparing it to them.
  return MakeValueRec(name, desc, feValuePoint, EncodePoint({x, y}), EncodePoint({0, 0}),
                      EncodePoint({65535, 65535}));
}

TfxValueRec ColorValue(const std::string& name, const std::string& desc, uint32_t def) {
  // Passed as int64_t so the whole unsigned 32-bit range survives as a number; SetValue stores
  // colours as given, so the zero bounds are not applied.
  return MakeValueRec(name, desc, feValueColor, TfxVariant(int64_t(def)), 0, 0);
}

TfxValueRec TargetValue() {
  // All three are null: a target has no default until a caller supplies an object string.
  return MakeValueRec("Target", "The target bitmap.", feValueBitmap, TfxVariant(), TfxVariant(),
                      TfxVariant());
}

const char* ValueTypeName(TfxValueType t) {
  switch (t) {
    case feValueFloat: return "float";
    case feValuePoint: return "point";
    case feValueColor: return "color";
    case feValueBitmap: return "bitmap";
  }
  // Reached only for a value outside the enum, such as one cast from an integer.
  return "unknown";
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds only ASCII A to Z; bytes of 128 and over, and all other characters, must match
    // exactly.
    auto lo = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); };
    if (lo(a[i]) != lo(b[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Number text

std::string FloatToText(double v) {
  char buf[64];
  // Fifteen significant digits: 0.1 gives "0.1", 1e20 gives "1e+20". TextToFloat reads the same
  // locale's separator, so text round-trips only while the locale stays the same.
  std::snprintf(buf, sizeof buf, "%.15g", v);  // honours LC_NUMERIC's separator
  return buf;
}

bool TextToFloat(const std::string& s, double& out) {
  if (s.empty()) return false;
  // Only digits, signs, the separator and an exponent: no "inf", "nan", hex or blanks.
  const char sep = *std::localeconv()->decimal_point;
  // This filter rejects what strtod would otherwise accept, such as "inf", "nan", "0x1A" or
  // leading blanks.
  for (char ch : s) {
    bool ok = (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == 'e' || ch == 'E' ||
              ch == sep;
    if (!ok) return false;
  }
  errno = 0;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  // Rejects trailing text ("1-2" stops after the 1), a lone sign (nothing converts, so end stays
  // at the start) and out-of-range input such as "1e999", which sets ERANGE.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(d)) return false;
  out = d;
  return true;
}

// ---------------------------------------------------------------------------
// Points

static const char kPointPrefix[] = "fxpoint";
static const char kObjectPrefix[] = "fxobject";

static bool StartsWith(const TfxVariant& v, const char* prefix) {
  // rfind anchored at 0 is a starts-with test; numbers and null never match.
  return v.IsString() && v.AsString().rfind(prefix, 0) == 0;
}

TfxPoint MakePoint(float x, float y) { return TfxPoint{x, y}; }

TfxVariant EncodePoint(const TfxPoint& p) {
  // E.g. (1.5, 2) becomes "fxpoint1.5:2" where the decimal point is '.'.
  return std::string(kPointPrefix) + FloatToText(p.X) + ":" + FloatToText(p.Y);
}

bool IsPointValue(const TfxVariant& v) { return StartsWith(v, kPointPrefix); }

TfxPoint DecodePoint(const TfxVariant& v) {
  // A value that is not a point string yields (0, 0) without throwing; only a point string with
  // bad numbers throws.
  if (!IsPointValue(v)) return TfxPoint{};
  const std::string body = v.AsString().substr(sizeof kPointPrefix - 1);
  const size_t colon = body.find(':');
  const std::string xs = body.substr(0, colon);
  // With no colon the y text is empty, which TextToFloat refuses, so "fxpoint5" throws.
  const std::string ys = colon == std::string::npos ? std::string() : body.substr(colon + 1);
  double x = 0, y = 0;
  if (!TextToFloat(xs, x) || !TextToFloat(ys, y))
    throw EfxConvertError("'" + v.AsString() + "' is not a valid point value");
  // Parsed as double, then narrowed to float.
  return TfxPoint{float(x), float(y)};
}

// ---------------------------------------------------------------------------
// Objects: a process-wide handle table. Identities are never reused, so a
// stale string names nothing rather than a later object at the same address.
// Locked, since filters run on more than one thread (the scene, a video export).

namespace {
struct THandleTable {
  std::map<int32_t, TfxObject> ById;
  // Keyed by address and type together, so the same address seen as two types gets two identities.
  std::map<std::pair<const void*, std::type_index>, int32_t> ByObject;
  // Starts at 1 and only grows, so 0 is never issued and an identity is never given out twice.
  int32_t Next = 1;
  std::mutex Lock;
};

THandleTable& Handles() {
  static THandleTable table;
  return table;
}
}  // namespace

TfxVariant EncodeObject(TfxObject obj) {
  // Null encodes as identity 0, which is never in ById, so it decodes back to a null object.
  if (!obj) return std::string(kObjectPrefix) + "0";
  auto& t = Handles();
  std::lock_guard<std::mutex> held(t.Lock);
  auto key = std::make_pair(static_cast<const void*>(obj.Ptr), obj.Type);
  auto it = t.ByObject.find(key);
  int32_t id;
  // Encoding an object already in the table returns its existing identity, so repeated encodings
  // of one object give equal strings.
  if (it != t.ByObject.end()) {
    id = it->second;
  } else {
    id = t.Next++;
    t.ByObject.emplace(key, id);
    t.ById.emplace(id, obj);
  }
  return std::string(kObjectPrefix) + std::to_string(id);
}

bool IsObjectValue(const TfxVariant& v) { return StartsWith(v, kObjectPrefix); }

TfxObject DecodeObject(const TfxVariant& v) {
  if (!IsObjectValue(v)) return TfxObject{};
  const std::string body = v.AsString().substr(sizeof kObjectPrefix - 1);
  // A signed 32-bit decimal integer, nothing else.
  bool ok = !body.empty() && body.size() <= 11;
  for (size_t i = 0; ok && i < body.size(); ++i)
    ok = (body[i] >= '0' && body[i] <= '9') || (i == 0 && (body[i] == '-' || body[i] == '+') &&
                                                 body.size() > 1);
  long long id = ok ? std::strtoll(body.c_str(), nullptr, 10) : 0;
  // Well-formed text can still overflow: "2147483648" passes the digit check but exceeds INT32_MAX
  // and throws.
  if (!ok || id < INT32_MIN || id > INT32_MAX)
    throw EfxConvertError("'" + v.AsString() + "' is not a valid object value");
  auto& t = Handles();
  std::lock_guard<std::mutex> held(t.Lock);
  auto it = t.ById.find(int32_t(id));
  // A well-formed identity that is not in the table, being forgotten or never issued, gives a null
  // object rather than an error.
  return it == t.ById.end() ? TfxObject{} : it->second;
}

void ForgetObject(const void* ptr) {
  if (!ptr) return;
  auto& t = Handles();
  std::lock_guard<std::mutex> held(t.Lock);
  for (auto it = t.ByObject.begin(); it != t.ByObject.end();) {
    // Matches on the address alone, so every type registered for that address is dropped in one
    // call; the identities leave both maps.
    if (it->first.first == ptr) {
      t.ById.erase(it->second);
      it = t.ByObject.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------------------
// Adapter registry

static std::unique_ptr<std::vector<TfxAdapterClass>>& Adapters() {
  static std::unique_ptr<std::vector<TfxAdapterClass>> list;
  return list;
}

void RegisterAdapter(TfxAdapterClass adapter) {
  // Created on first registration, so registering works however early it is called, and again
  // after DestroyAdapterRegistry.
  if (!Adapters()) Adapters() = std::make_unique<std::vector<TfxAdapterClass>>();
  Adapters()->push_back(adapter);
}

void UnregisterAdapter(TfxAdapterClass adapter) {
  if (!Adapters()) return;
  auto& list = *Adapters();
  auto it = std::find(list.begin(), list.end(), adapter);
  // Removes only the first matching entry; an adapter registered twice needs two calls.
  if (it != list.end()) list.erase(it);
}

TfxAdapterClass FindAdapter(TfxObject obj) {
  if (!Adapters() || !obj) return nullptr;
  // Registration order decides: the first adapter whose Support accepts the object is used.
  for (TfxAdapterClass a : *Adapters())
    if (a->Support(obj)) return a;
  return nullptr;
}

int GetObjectWidth(TfxObject obj) {
  TfxAdapterClass a = FindAdapter(obj);
  // An object no adapter accepts, or a null one, reports a width of 0.
  return a ? a->GetWidth(obj) : 0;
}

int GetObjectHeight(TfxObject obj) {
  TfxAdapterClass a = FindAdapter(obj);
  return a ? a->GetHeight(obj) : 0;
}

void DestroyAdapterRegistry() { Adapters().reset(); }

// ---------------------------------------------------------------------------
// Filter base

TfxFilter::TfxFilter(const TfxFilterRec& attr) : FValues(attr.Values), FName(attr.Name) {
  // Appended after the class's own values, so every filter has Input and Output at the end of its
  // list.
  FValues.push_back(MakeValueRec("Input", "", feValueBitmap, "", "", ""));
  FValues.push_back(MakeValueRec("Output", "", feValueBitmap, "", "", ""));
}

TfxFilter::~TfxFilter() {
  if (FOutput) {
    TfxObject out = FOutput;
    // FOutput is cleared before its handle is forgotten and the object freed, so the filter never
    // holds the freed object.
    FOutput = TfxObject{};
    // Forgotten before Destroy, so the handle table never keeps an identity for freed memory.
    ForgetObject(out.Ptr);
    FOutputAdapter->Destroy(out);
  }
}

int TfxFilter::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < FValues.size(); ++i)
    if (SameText(FValues[i].Name, name)) return int(i);
  return -1;
}

void TfxFilter::SetValue(const std::string& name, const TfxVariant& v) {
  const int i = IndexOf(name);
  // An unknown name is ignored without marking the filter modified.
  if (i < 0) return;
  TfxValueRec& rec = FValues[i];
  switch (rec.ValueType) {
    case feValueFloat:
      if (v.IsNumber()) {
        double d = v.AsNumber();
        // A NaN or a non-number leaves the stored value as it was, but still reaches FModified
        // below. Others are clamped: with bounds 0 to 100, 150 becomes 100 and -3 becomes 0.
        if (std::isnan(d)) break;  // NaN would slip past both bounds
        if (d < rec.Min.AsNumber()) d = rec.Min.AsNumber();
        if (d > rec.Max.AsNumber()) d = rec.Max.AsNumber();
        rec.Value = d;
      }
      break;
    case feValuePoint:
      if (IsPointValue(v)) rec.Value = v;
      break;
    case feValueColor:
      rec.Value = v;
      break;
    case feValueBitmap:
      if (!IsObjectValue(v)) break;
      // Output is produced by the filter and cannot be set; this return also skips FModified.
      if (SameText(name, "Output")) return;
      {
        // If the string is malformed the exception leaves the value, the input, the target and
        // FModified all unchanged.
        TfxObject obj = DecodeObject(v);  // may throw before anything is stored
        rec.Value = v;
        // Tested on the caller's name, case-insensitively, so "input" sets FInput as "Input" does.
        if (SameText(name, "Input")) FInput = obj;
        if (SameText(name, "Target")) FTarget = obj;
      }
      break;
  }
  // Every accepted call marks the filter modified, even one that sets the value it already had.
  FModified = true;
}

TfxVariant TfxFilter::GetValue(const std::string& name) {
  const int i = IndexOf(name);
  if (i < 0) return TfxVariant();
  if (SameText(FValues[i].Name, "Output")) {
    // Output is produced on demand: Apply runs only when something changed and not while
    // FProcessing is set, so reading Output twice without a change does not run it twice.
    if (!FProcessing && FModified) Apply();
    if (!FOutput) return TfxVariant();
    // Re-encoded on each read; the same output object yields the same identity each time.
    FValues[i].Value = EncodeObject(FOutput);
    return FValues[i].Value;
  }
  return FValues[i].Value;
}

TfxPoint TfxFilter::GetPointValue(const std::string& name) { return DecodePoint(GetValue(name)); }

void TfxFilter::SetInputFilter(TfxFilter* value) {
  FInputFilter = value;
  FModified = true;
}

void TfxFilter::SizeOutput(TfxAdapterClass adapter, int width, int height) {
  // Same adapter: resized in place, so the object and its identity stay the same.
  if (FOutput && FOutputAdapter == adapter) {
    adapter->SetSize(FOutput, width, height);
    return;
  }
  if (FOutput) {  // input changed type: the old output cannot be resized by this adapter
    ForgetObject(FOutput.Ptr);
    // Forgotten before Destroy, as in the destructor, before the new adapter creates the
    // replacement.
    FOutputAdapter->Destroy(FOutput);
  }
  FOutput = adapter->Create(width, height);
  FOutputAdapter = adapter;
}

// ---------------------------------------------------------------------------
// Filter registry

static std::unique_ptr<std::vector<TfxFilterEntry>>& Filters() {
  static std::unique_ptr<std::vector<TfxFilterEntry>> list;
  return list;
}

void RegisterFilter(const std::string& category, const TfxFilterClass* cls) {
  if (!Filters()) Filters() = std::make_unique<std::vector<TfxFilterEntry>>();
  Filters()->push_back({category, cls});
}

const TfxFilterClass* FindFilterClass(const std::string& name) {
  if (!Filters()) return nullptr;
  for (const TfxFilterEntry& e : *Filters())
    if (SameText(e.Class->FilterAttr().Name, name)) return e.Class;
  return nullptr;
}

std::unique_ptr<TfxFilter> CreateFilterByName(const std::string& name) {
  const TfxFilterClass* cls = FindFilterClass(name);
  // An unknown name gives a null pointer, not an exception.
  return cls ? cls->Create() : nullptr;
}

const std::vector<TfxFilterEntry>& FilterRegistry() {
  static const std::vector<TfxFilterEntry> kEmpty;
  // Before any registration this returns a static empty list instead of null.
  return Filters() ? *Filters() : kEmpty;
}

void DestroyFilterRegistry() { Filters().reset(); }
