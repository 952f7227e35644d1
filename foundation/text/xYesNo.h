#pragma once

#include <QLatin1String>
#include <QString>

#include <string_view>

// The Y/N flags of the tables and the settings files. A flag is on exactly
// when its text is the capital "Y" and off exactly when it is the capital
// "N"; anything else (blank, " y", "y", "1") is neither, so a caller that
// reads "on unless N" writes !xNo(text). What a reader trims or upper-cases
// before it asks is its own choice and stays visible at the call.
inline bool xYes(const QString& text) { return text == QLatin1String("Y"); }
inline bool xNo(const QString& text) { return text == QLatin1String("N"); }
inline bool xYes(std::string_view text) { return text == "Y"; }
inline bool xNo(std::string_view text) { return text == "N"; }
inline bool xYes(const char* text) { return text && std::string_view(text) == "Y"; }
inline bool xNo(const char* text) { return text && std::string_view(text) == "N"; }

// The text a flag is stored as.
inline QString xYN(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }
