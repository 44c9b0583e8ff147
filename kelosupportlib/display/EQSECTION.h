#pragma once
// One section of a small equaliser as controls hold it and exchange it with connected devices
// (24 bytes, data type 30), and the coefficients of the second-order digital section designed
// from it.

#include <cstdint>

struct EQSECTION {
    enum Type : int32_t {
        PEQ = 0,
        LOSHELV = 1,
        HISHELV = 2,
        HIPASS = 3,
        LOPASS = 4,
        ALLPASS = 5,
        // 6 to 9 are further peak variants without a name.
        LAST_TYPE = 9,
    };

    int32_t bypass = 0;  // nonzero: the section is flat
    int32_t type = PEQ;
    float frequency = 1000.0f;  // Hz
    float gain = 0.0f;          // dB
    float q = 1.0f;
    int32_t order = 2;  // 1 or 2; ignored by the peak types
};
static_assert(sizeof(EQSECTION) == 24, "EQSECTION is exchanged with devices as 24 bytes");

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2); the default is the unity section.
struct EQCOEFFICIENTS {
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
};

// The name shown for a section's type ("PEQ" .. "ALLPASS"); empty for the unnamed peak types and
// for types out of range.
const char* EqTypeName(int32_t type);
// The slope shown for an order: "0 dB", "6 dB", "12 dB"; empty for other orders.
const char* EqSlopeName(int32_t order);
