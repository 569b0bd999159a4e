// SPDX-License-Identifier: MIT
#include "ArgumentErrors.h"

#include "Messages.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tessarin::batch {

namespace {

// The lambda takes `unsigned char` because `std::tolower` is undefined for negative values, which
// a plain `char` above 127 can be.
std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The separator is left out while the text is still empty: "a" and "b" with ", " give "a, b", and
// no words give an empty string.
std::string Joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : separator) + word;
    return text;
}

// The two names of CLI11's "A excludes B" and "A requires B".
std::pair<std::string, std::string> Around(const std::string& message, const std::string& word) {
    // Splits at the first occurrence. Without one, the whole message comes back first and the
    // second part is empty, which the conversion branch of ArgumentErrorText tests for.
    const std::string::size_type at = message.find(word);
    if (at == std::string::npos)
        return {message, {}};
    return {message.substr(0, at), message.substr(at + word.size())};
}

} // namespace

// In CLI11 an empty string from the validator means the value is accepted, and any other string is
// the error text.
CLI::Validator OneOf(std::vector<std::string> names, bool ignoreCase) {
    return CLI::Validator(
        [names = std::move(names), ignoreCase](std::string& text) -> std::string {
            for (const std::string& name : names)
                if (name == text || (ignoreCase && Lowered(name) == Lowered(text))) {
                    // `text` is the parser's own value, so overwriting it hands on the table's
                    // spelling: "JPEG" matched to a name "jpeg" goes on as "jpeg".
                    text = name;
                    return {};
                }
            return Tr("expected one of {1}, got \"{2}\"", {Joined(names, ", "), text});
        },
        "");
}

CLI::Validator NonEmptyName() {
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            return text.empty() ? std::string(Tr("the file name is empty")) : std::string();
        },
        "");
}

std::string ArgumentErrorText(const CLI::ParseError& error, const CLI::App& app) {
    const std::string message = error.what();
    // Most of CLI11's texts start with the option's name.
    const std::string::size_type colon = message.find(": ");
    // "--size: ..." gives "--size". A text without ": " gives an empty name and so a null option,
    // which the mismatch branch has to check before using it.
    const std::string named = colon == std::string::npos ? std::string() : message.substr(0, colon);
    const CLI::Option* option = named.empty() ? nullptr : app.get_option_no_throw(named);
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr)
        return message; // the validators' own words, already translated
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        const std::vector<std::string> extras = app.remaining();
        return extras.size() == 1 ? Tr("unexpected argument: {1}", {extras.front()})
                                  : Tr("unexpected arguments: {1}", {Joined(extras, " ")});
    }
    if (const auto* excluded = dynamic_cast<const CLI::ExcludesError*>(&error)) {
        // "--title excludes --book" splits into "--title" and "--book".
        const auto [one, other] = Around(excluded->what(), " excludes ");
        return Tr("{1} and {2} cannot be given together", {one, other});
    }
    if (const auto* required = dynamic_cast<const CLI::RequiresError*>(&error)) {
        const auto [one, other] = Around(required->what(), " requires ");
        return Tr("{1} needs {2}", {one, other});
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && option != nullptr) {
        // More than one value held means the option was repeated; otherwise its value is missing,
        // and the type name tells what was expected.
        if (option->count() > 1)
            return Tr("{1}: given {2} times; it takes one value", {named, std::to_string(option->count())});
        return Tr("{1} needs a value ({2})", {named, option->get_type_name()});
    }
    if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
        // "Could not convert: --answers = maybe": a flag given a value it cannot take.
        const auto [what, value] = Around(message, " = ");
        const std::string prefix = "Could not convert: ";
        // For "--answers = maybe" the split leaves the prefix on the first part; cutting its 19
        // characters leaves "--answers". A text of another form falls through to the general
        // message.
        if (!value.empty() && what.starts_with(prefix))
            return Tr("{1} takes no value, got \"{2}\"", {what.substr(prefix.size()), value});
    }
    // A kind this command's options never raise: said in general words, CLI11's after them.
    return Tr("the arguments cannot be read ({1})", {message});
}

FirstAnswer AnswerAsked(const std::vector<std::string>& arguments) {
    // Starts at 1 to skip the program's name; an empty list gives None.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // What follows "--" is a plain argument, so "--help" after it asks for nothing.
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h")
            return FirstAnswer::Help;
        if (argument == "--version")
            return FirstAnswer::Version;
    }
    return FirstAnswer::None;
}

} // namespace tessarin::batch
