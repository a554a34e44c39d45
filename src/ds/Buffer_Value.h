// The values a buffer's typed operations take and give, on plain C++ types.
//
// This is the seam where the script value model plugs in: a script built-in wraps its
// argument in a BufferValueIn whose conversions are the runtime's argument getters
// (ZOGetInt32, ZOGetUint32, ZOGetInt64, ZOGetFloat, ZOGetReal, ZOGetBool, ZOGetString), and
// turns a BufferValueOut into its result value (a number, a 64-bit integer or a string).
// The buffer asks for exactly the conversion each data type needs, so the getters' fatal
// type errors fire where they would for a script argument.
#pragma once

#include <cstdint>
#include <string>

class BufferValueIn {
public:
    virtual ~BufferValueIn() = default;
    virtual int32_t AsInt32() const = 0;
    virtual uint32_t AsUint32() const = 0;
    virtual int64_t AsInt64() const = 0;
    virtual float AsFloat() const = 0;
    virtual double AsReal() const = 0;
    virtual bool AsBool() const = 0;
    // UTF-8 text, or null when the value is not a text.
    virtual const char* AsText() const = 0;
};

// The getters' number rules, for adapters and the plain sources below.
int32_t Buffer_RealToInt32(double value);   // toward zero; NaN, infinities 0; outside 0x80000000
uint32_t Buffer_RealToUint32(double value); // low word of the 64-bit conversion
int64_t Buffer_RealToInt64(double value);   // toward zero; NaN, infinities 0; outside INT64_MIN
float Buffer_RealToFloat(double value);     // NaN and infinities 0
double Buffer_RealToReal(double value);     // NaN and infinities 0
bool Buffer_RealToBool(double value);       // above 0.5

// A number (a script real).
class BufferNumber final : public BufferValueIn {
public:
    explicit BufferNumber(double value) : m_Value(value) {}
    int32_t AsInt32() const override { return Buffer_RealToInt32(m_Value); }
    uint32_t AsUint32() const override { return Buffer_RealToUint32(m_Value); }
    int64_t AsInt64() const override { return Buffer_RealToInt64(m_Value); }
    float AsFloat() const override { return Buffer_RealToFloat(m_Value); }
    double AsReal() const override { return Buffer_RealToReal(m_Value); }
    bool AsBool() const override { return Buffer_RealToBool(m_Value); }
    const char* AsText() const override { return nullptr; }

private:
    double m_Value;
};

// A 64-bit integer.
class BufferInteger64 final : public BufferValueIn {
public:
    explicit BufferInteger64(int64_t value) : m_Value(value) {}
    int32_t AsInt32() const override { return static_cast<int32_t>(static_cast<uint32_t>(m_Value)); }
    uint32_t AsUint32() const override { return static_cast<uint32_t>(m_Value); }
    int64_t AsInt64() const override { return m_Value; }
    float AsFloat() const override { return static_cast<float>(m_Value); }
    double AsReal() const override { return static_cast<double>(m_Value); }
    bool AsBool() const override { return m_Value > 0; }
    const char* AsText() const override { return nullptr; }

private:
    int64_t m_Value;
};

// A text (null stands for a string value without text). Numbers are read from the text's
// leading number, 0 when there is none.
class BufferText final : public BufferValueIn {
public:
    explicit BufferText(const char* text) : m_Text(text) {}
    int32_t AsInt32() const override { return Buffer_RealToInt32(Number()); }
    uint32_t AsUint32() const override { return Buffer_RealToUint32(Number()); }
    int64_t AsInt64() const override { return Buffer_RealToInt64(Number()); }
    float AsFloat() const override { return Buffer_RealToFloat(Number()); }
    double AsReal() const override { return Buffer_RealToReal(Number()); }
    bool AsBool() const override { return Buffer_RealToBool(Number()); }
    const char* AsText() const override { return m_Text; }

private:
    double Number() const;
    const char* m_Text;
};

// What a read gives: a number (kind Number, the default 0), a 64-bit integer or a string.
struct BufferValueOut {
    enum class Kind { Number, Int64, String };
    Kind kind = Kind::Number;
    double number = 0.0;
    int64_t integer = 0;
    std::string text;

    void SetNumber(double value) {
        kind = Kind::Number;
        number = value;
        integer = 0;
        text.clear();
    }
    void SetInt64(int64_t value) {
        kind = Kind::Int64;
        number = 0.0;
        integer = value;
        text.clear();
    }
    void SetString(const char* bytes, size_t length) {
        kind = Kind::String;
        number = 0.0;
        integer = 0;
        text.assign(bytes, length);
    }
};
