// A kind of value of the example's own: a calendar date, typed YYYY-MM-DD.
#pragma once

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "cli/option.h"

namespace notes {

namespace cli = mnem::cli;

// No date at all is all zeros, which no typed date is (checkDate refuses
// month 0).
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
};

// The shape only: four digits, two and two, between dashes. Whether the
// month and the day exist is checkDate's.
inline cli::Status parseValue(std::string_view text, Date& out) {
  // Digits only: from_chars alone would take a sign.
  const auto number = [](std::string_view digits, int& value) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc();
  };
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      !number(text.substr(0, 4), out.year) || !number(text.substr(5, 2), out.month) ||
      !number(text.substr(8, 2), out.day)) {
    return cli::Error("a date is written YYYY-MM-DD");
  }
  return {};
}

// The date as it is typed; no date is the empty text.
inline std::string formatValue(const Date& date) {
  if (date.month == 0) return "";
  const auto digits = [](int value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width - std::min(width, text.size()), '0') + text;
  };
  return digits(date.year, 4) + "-" + digits(date.month, 2) + "-" + digits(date.day, 2);
}

inline cli::Status checkDate(const Date& date, const cli::Run& /*run*/) {
  if (date.month < 1 || date.month > 12) return cli::Error("the month is 01 to 12");
  if (date.day < 1 || date.day > 31) return cli::Error("the day is 01 to 31");
  return {};
}

}  // namespace notes
