// Reading the arguments of the drawing built-ins: by position, with the argument getters, and
// only up to the count the call passed. An argument the call did not pass reads as 0 (false,
// no text, texture -1), so a short call never reads past its argument array.
#pragma once

#include "core/Function_Args.h"
#include "core/Value_RValue.h"

#include <cstdint>

class DrawArgs {
public:
    DrawArgs(int argc, const RValue* args) : m_count(args != nullptr ? argc : 0), m_args(args) {}

    int Count() const { return m_count; }
    bool Has(int index) const { return index >= 0 && index < m_count; }

    float Float(int index) const { return Has(index) ? ZOGetFloat(m_args, index) : 0.0f; }
    double Real(int index) const { return Has(index) ? ZOGetReal(m_args, index) : 0.0; }
    int32_t Int(int index) const { return Has(index) ? ZOGetInt32(m_args, index) : 0; }
    // A script colour 0x00BBGGRR (any bits above are passed on as the integer has them).
    uint32_t Colour(int index) const { return static_cast<uint32_t>(Int(index)); }
    // Above 0.5 (the boolean getter).
    bool Bool(int index) const { return Has(index) && ZOGetBool(m_args, index); }
    // An outline flag read as a float: any value above 0.
    bool FloatFlag(int index) const { return Float(index) > 0.0f; }
    // A texture value: a texture id, -1 for none, or a page-entry id.
    int64_t Texture(int index) const { return Has(index) ? static_cast<int64_t>(ZOGetPtrOrInt(m_args, index)) : -1; }
    const char* Text(int index) const { return Has(index) ? ZOGetString(m_args, index) : nullptr; }
    const RValue* Value(int index) const { return Has(index) ? &m_args[index] : nullptr; }

private:
    int m_count;
    const RValue* m_args;
};
