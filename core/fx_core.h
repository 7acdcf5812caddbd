// Filter core: generic values, descriptors, registries, the filter base class
// and the pixel-adapter contract. Knows nothing of Qt, OpenGL or the scene.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

// ---------------------------------------------------------------------------
// Errors that propagate (everything else is tolerated silently).

// A point or object string whose number text does not convert.
class EfxConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An internal texture resource that does not exist.
class EfxResNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Generic value: null, a number or a string.

class TfxVariant {
 public:
  TfxVariant() = default;
  TfxVariant(double v) : FData(v) {}
  TfxVariant(float v) : FData(double(v)) {}
  TfxVariant(int v) : FData(double(v)) {}
  TfxVariant(unsigned v) : FData(double(v)) {}
  TfxVariant(int64_t v) : FData(double(v)) {}
  TfxVariant(bool v) : FData(v ? 1.0 : 0.0) {}
  TfxVariant(const char* s) : FData(std::string(s)) {}
  TfxVariant(std::string s) : FData(std::move(s)) {}

  bool IsNull() const { return FData.index() == 0; }
  bool IsNumber() const { return FData.index() == 1; }
  bool IsString() const { return FData.index() == 2; }

  // The number, or 0 for null and strings.
  double AsNumber() const { return IsNumber() ? std::get<1>(FData) : 0.0; }
  // The string, or an empty string for null and numbers.
  const std::string& AsString() const;
  // Low 32 bits of the number, as a colour $AARRGGBB is carried.
  uint32_t AsColor() const;

  bool operator==(const TfxVariant& o) const { return FData == o.FData; }
  bool operator!=(const TfxVariant& o) const { return !(*this == o); }

 private:
  std::variant<std::monostate, double, std::string> FData;
};

// ---------------------------------------------------------------------------
// Descriptors.

enum TfxValueType { feValueFloat, feValuePoint, feValueColor, feValueBitmap };

struct TfxValueRec {
  std::string Name;
  std::string Desc;
  TfxValueType ValueType = feValueFloat;
  TfxVariant Value;
  TfxVariant Min;
  TfxVariant Max;
  TfxVariant Default;
};

using TfxValueRecArray = std::vector<TfxValueRec>;

struct TfxFilterRec {
  std::string Name;
  std::string Desc;
  TfxValueRecArray Values;
};

struct TfxPoint {
  float X = 0;
  float Y = 0;
};

TfxValueRec MakeValueRec(const std::string& name, const std::string& desc, TfxValueType type,
                         const TfxVariant& def, const TfxVariant& min, const TfxVariant& max);
TfxFilterRec MakeFilterRec(const std::string& name, const std::string& desc,
                           std::vector<TfxValueRec> values);

// Shorthands for the descriptor tables of the catalogue.
TfxValueRec FloatValue(const std::string& name, const std::string& desc, double def, double min,
                       double max);
TfxValueRec PointValue(const std::string& name, const std::string& desc, float x, float y);
TfxValueRec ColorValue(const std::string& name, const std::string& desc, uint32_t def);
TfxValueRec TargetValue();

const char* ValueTypeName(TfxValueType t);  // "float", "point", "color", "bitmap"

// ---------------------------------------------------------------------------
// Image objects: an opaque reference to a picture of any type. Adapters tell
// the types apart; filters never look inside.

struct TfxObject {
  std::type_index Type = typeid(void);
  void* Ptr = nullptr;

  explicit operator bool() const { return Ptr != nullptr; }
  bool operator==(const TfxObject& o) const { return Ptr == o.Ptr && Type == o.Type; }
  bool operator!=(const TfxObject& o) const { return !(*this == o); }

  template <class T>
  bool Is() const {
    return Ptr && Type == std::type_index(typeid(T));
  }
  template <class T>
  T* As() const {
    return Is<T>() ? static_cast<T*>(Ptr) : nullptr;
  }
};

template <class T>
TfxObject fxObject(T* p) {
  return p ? TfxObject{typeid(T), p} : TfxObject{};
}

// ---------------------------------------------------------------------------
// Point and object encodings.

TfxPoint MakePoint(float x, float y);
TfxVariant EncodePoint(const TfxPoint& p);
bool IsPointValue(const TfxVariant& v);
TfxPoint DecodePoint(const TfxVariant& v);  // throws EfxConvertError

// Objects travel as "fxobject<identity>". Identities come from a handle table,
// so a forged or stale number decodes to no object rather than a wild pointer.
TfxVariant EncodeObject(TfxObject obj);
bool IsObjectValue(const TfxVariant& v);
TfxObject DecodeObject(const TfxVariant& v);  // throws EfxConvertError
// Owners call this before destroying an object that may have been encoded.
void ForgetObject(const void* ptr);

// Number text in the process's current decimal separator (up to 15 digits).
std::string FloatToText(double v);
bool TextToFloat(const std::string& s, double& out);

// ---------------------------------------------------------------------------
// Pixel adapters. One instance per image type, registered and passed around as
// TfxAdapterClass. Pixels are 32-bit $AARRGGBB words (bytes B,G,R,A), rows of
// Width pixels, row 0 at the top.

class TfxAdapter {
 public:
  virtual ~TfxAdapter() = default;
  virtual const char* ClassName() const = 0;
  virtual bool Support(TfxObject obj) const = 0;
  virtual TfxObject Create(int width, int height) const = 0;  // caller owns
  virtual void Destroy(TfxObject obj) const = 0;              // frees what Create made
  virtual int GetWidth(TfxObject obj) const = 0;
  virtual int GetHeight(TfxObject obj) const = 0;
  virtual uint32_t* GetScanline(TfxObject obj, int line) const = 0;
  virtual uint32_t* GetStartLine(TfxObject obj) const { return GetScanline(obj, 0); }
  virtual void BeginUpdate(TfxObject) const {}
  virtual void EndUpdate(TfxObject) const {}
  virtual void SetSize(TfxObject obj, int width, int height) const = 0;
  // A number naming the pixels' present state: it changes whenever they may
  // have changed and no two pictures share one, so a device may keep a copy
  // while it holds. 0 when the adapter cannot tell (read the pixels each time).
  virtual uint64_t GetVersion(TfxObject) const { return 0; }
};

using TfxAdapterClass = const TfxAdapter*;

void RegisterAdapter(TfxAdapterClass adapter);
void UnregisterAdapter(TfxAdapterClass adapter);
TfxAdapterClass FindAdapter(TfxObject obj);
int GetObjectWidth(TfxObject obj);
int GetObjectHeight(TfxObject obj);
void DestroyAdapterRegistry();

// ---------------------------------------------------------------------------
// Filter base.

class TfxFilter {
 public:
  explicit TfxFilter(const TfxFilterRec& attr);
  virtual ~TfxFilter();
  TfxFilter(const TfxFilter&) = delete;
  TfxFilter& operator=(const TfxFilter&) = delete;

  TfxVariant GetValue(const std::string& name);
  void SetValue(const std::string& name, const TfxVariant& value);
  TfxPoint GetPointValue(const std::string& name);

  TfxFilter* InputFilter() const { return FInputFilter; }
  void SetInputFilter(TfxFilter* value);  // not owned

  virtual void Apply() = 0;

  const std::string& Name() const { return FName; }
  const TfxValueRecArray& Values() const { return FValues; }
  bool Modified() const { return FModified; }
  TfxObject Output() const { return FOutput; }

 protected:
  int IndexOf(const std::string& name) const;
  // Makes FOutput of the given size through the input's adapter.
  void SizeOutput(TfxAdapterClass adapter, int width, int height);

  TfxValueRecArray FValues;
  TfxObject FInput;   // not owned
  TfxObject FTarget;  // not owned
  TfxObject FOutput;  // owned, made by FOutputAdapter
  TfxAdapterClass FOutputAdapter = nullptr;
  bool FProcessing = false;
  bool FModified = true;
  TfxFilter* FInputFilter = nullptr;  // not owned
  std::string FName;
};

// ---------------------------------------------------------------------------
// Filter registry: ordered (category, class) pairs.

// Callables rather than plain functions, so a class can be made from data.
struct TfxFilterClass {
  const char* ClassName;
  std::function<TfxFilterRec()> FilterAttr;
  std::function<std::unique_ptr<TfxFilter>()> Create;
};

template <class F>
const TfxFilterClass* FilterClassOf() {
  static const TfxFilterClass cls{F::ClassName, &F::FilterAttr,
                                  []() -> std::unique_ptr<TfxFilter> { return std::make_unique<F>(); }};
  return &cls;
}

struct TfxFilterEntry {
  std::string Category;
  const TfxFilterClass* Class;
};

void RegisterFilter(const std::string& category, const TfxFilterClass* cls);
std::unique_ptr<TfxFilter> CreateFilterByName(const std::string& name);
const TfxFilterClass* FindFilterClass(const std::string& name);
const std::vector<TfxFilterEntry>& FilterRegistry();
void DestroyFilterRegistry();

// ASCII case-insensitive equality, as every name lookup uses.
bool SameText(const std::string& a, const std::string& b);
