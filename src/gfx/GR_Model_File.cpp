// The text format of 3D models: reading it from bytes of a file or buffer, and writing its lines.
// The reader treats the bytes as outside data: every line is bounded by the input, numbers that
// do not fit are clamped, and the command count only says how many lines to look for.
#include "gfx/GR_Model.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

bool IsLineEnd(uint8_t byte) {
    return byte == '\n' || byte == '\r' || byte == 0;
}

// Lines of the bytes, empty ones skipped.
class LineReader {
public:
    LineReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    // The next line, or false at the end of the data.
    bool Next(std::string* line) {
        while (m_at < m_size && IsLineEnd(m_bytes[m_at])) ++m_at;
        if (m_at >= m_size) return false;
        size_t start = m_at;
        while (m_at < m_size && !IsLineEnd(m_bytes[m_at])) ++m_at;
        line->assign(reinterpret_cast<const char*>(m_bytes + start), m_at - start);
        if (m_at < m_size) ++m_at;
        return true;
    }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

// The leading decimal integer of a text (after blanks, with its sign), clamped to 32 bits; 0 when
// there is none.
int64_t LeadingInteger(const char* text, const char** end) {
    errno = 0;
    char* stop = nullptr;
    long long value = std::strtoll(text, &stop, 10);
    *end = stop;
    if (stop == text) return 0;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return value;
}

// A number read as a float truncated to an integer, clamped to 32 bits; NaN gives 0.
int32_t TruncatedInteger(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// A command line: the kind, then up to ten numbers; false when it has no kind.
bool ParseCommand(const std::string& line, SModelCommand* command) {
    const char* at = line.c_str();
    const char* end = nullptr;
    command->kind = int32_t(LeadingInteger(at, &end));
    if (end == at) return false;
    at = end;
    for (int32_t i = 0; i < 10; ++i) {
        char* stop = nullptr;
        float value = std::strtof(at, &stop);
        if (stop == at) break; // the rest stay 0
        at = stop;
        if (ModelCommand_IsInteger(command->kind, i))
            command->values[i].integer = TruncatedInteger(value);
        else
            command->values[i].number = value;
    }
    return true;
}

double ValueAsNumber(const SModelCommand& command, int32_t index) {
    return ModelCommand_IsInteger(command.kind, index) ? double(command.values[index].integer)
                                                       : double(command.values[index].number);
}

} // namespace

bool CModel3D::Parse(const uint8_t* bytes, size_t size) {
    Clear();
    if (!bytes) return false;
    LineReader lines(bytes, size);
    std::string line;
    if (!lines.Next(&line) || line != "100") return false;
    if (!lines.Next(&line)) return true;
    const char* end = nullptr;
    int64_t count = LeadingInteger(line.c_str(), &end);
    // The count is only a bound: no room is taken for lines that may not be there.
    for (int64_t i = 0; i < count && lines.Next(&line); ++i) {
        SModelCommand command;
        if (ParseCommand(line, &command)) m_commands.push_back(command);
    }
    return true;
}

std::vector<std::string> CModel3D::TextLines(bool forFile) const {
    const char* lineEnd = forFile ? "\r\n" : "\n";
    const char* numberFormat = forFile ? " %10.4f" : " %.4f";
    std::vector<std::string> out;
    out.push_back(std::string("100") + lineEnd);
    out.push_back(std::to_string(m_commands.size()) + lineEnd);
    char number[400];
    for (const SModelCommand& command : m_commands) {
        std::string text = std::to_string(command.kind);
        for (int32_t i = 0; i < 10; ++i) {
            std::snprintf(number, sizeof number, numberFormat, ValueAsNumber(command, i));
            text += number;
        }
        out.push_back(text + lineEnd);
    }
    return out;
}
