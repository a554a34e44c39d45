/*
 * Holds the shared comparison precision, kept non-negative, and sends the non-fatal
 * missing-container report.
 */
#include "ds/DS_Core.h"

#include "core/Error_Runtime.h"

#include <cmath>

namespace {
double s_precision = 1e-08;
} // namespace

double DS_Precision() {
    return s_precision;
}

void DS_SetPrecision(double precision) {
    s_precision = std::fabs(precision);
}

void DS_ReportMissing() {
    Error_ReportRuntime(DS_MISSING_MESSAGE, false);
}
