// SPDX-License-Identifier: MIT
// --help that fits a terminal of 80 columns: CLI11's layout, with every description wrapped.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace tessarin::batch {

// `text` broken at spaces into lines of at most `width` characters (a longer word stands alone).
std::string WrapText(const std::string& text, std::size_t width);

class HelpFormatter : public CLI::Formatter {
public:
    static constexpr std::size_t Columns = 80;

    HelpFormatter() { column_width(24); }

    std::string make_option_desc(const CLI::Option* option) const override {
        return WrapText(CLI::Formatter::make_option_desc(option), Columns - 1 - get_column_width());
    }
    std::string make_description(const CLI::App* app) const override {
        return WrapText(app->get_description(), Columns - 1) + "\n\n";
    }
};

} // namespace tessarin::batch
