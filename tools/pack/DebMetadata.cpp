#include "DebMetadata.h"

#include "base/AsciiCase.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <stdexcept>

namespace corvane::pack {

namespace {

const std::string DefaultLicense = "proprietary";

// Only builds the exception; the caller has to throw it.
std::runtime_error KeyError(std::string_view key, const std::string& problem) {
    return std::runtime_error("The manifest's \"" + std::string(key) + "\" " + problem);
}

// A key's text; nothing when the key is absent or empty.
std::optional<std::string> TextKey(const json::Value& manifest, std::string_view key) {
    const json::Value* value = manifest.find(key);
    if (value == nullptr || value->isNull()) {
        return std::nullopt;
    }
    if (!value->isString()) {
        throw KeyError(key, "is not a text.");
    }
    if (value->text().empty()) {
        return std::nullopt;
    }
    // These texts go into line-based files, where a line break would end the field early.
    if (value->text().find_first_of("\r\n") != std::string::npos) {
        throw KeyError(key, "holds a line break.");
    }
    return value->text();
}

// Compares plain ranges, so the answer does not depend on the locale and the bytes of non-ASCII
// UTF-8 characters are refused.
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reverse-DNS names as desktop entries and D-Bus want them: two or more
// elements of letters, digits, "_" and "-", none starting with a digit.
bool IsReverseDns(std::string_view id) {
    if (id.size() > 255) {
        return false;
    }
    int elements = 0;
    std::size_t start = 0;
    // With "<=" a trailing dot yields an empty last element, so "com.example." is refused, as is
    // an empty id. After the last element start is size + 1, which ends the loop.
    while (start <= id.size()) {
        const std::size_t end = std::min(id.find('.', start), id.size());
        const std::string_view element = id.substr(start, end - start);
        if (element.empty() || IsAsciiDigit(element.front())) {
            return false;
        }
        for (char c : element) {
            if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_' && c != '-') {
                return false;
            }
        }
        ++elements;
        start = end + 1;
    }
    return elements >= 2;
}

// "local.corvane." and the name's letters and digits.
std::string DefaultId(const std::string& name) { return "local.corvane." + IdElement(name); }

// The Id's last element in lower case with "-" for "_".
std::string PackageName(const std::string& id) {
    // "com.example.My_Notes" gives "my-notes".
    std::string name = base::ToAsciiLower(id.substr(id.rfind('.') + 1));
    std::replace(name.begin(), name.end(), '_', '-');
    // Stricter than IsReverseDns: it wants at least two characters and a letter or digit first. An
    // Id ending in "._x" passes there but fails here as "-x".
    static const std::regex debianName("[a-z0-9][a-z0-9+.-]+");
    if (!std::regex_match(name, debianName)) {
        throw KeyError("Id", "gives no Debian package name: its last element must be two or more letters or digits.");
    }
    return name;
}

// Takes a text split at semicolons or an array, and ends each word with a semicolon:
// "Office;;Network" gives "Office;Network;". Empty pieces of a text are skipped, but an empty item
// in an array is an error. So is an empty text or array, unlike an absent key, which gives
// "Utility;".
std::string ReadCategories(const json::Value& manifest) {
    const json::Value* value = manifest.find("Categories");
    std::vector<std::string> words;
    if (value == nullptr || value->isNull()) {
        words.push_back("Utility");
    } else if (value->isString()) {
        const std::string& text = value->text();
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find(';', start), text.size());
            if (end > start) {
                words.push_back(text.substr(start, end - start));
            }
            start = end + 1;
        }
    } else if (value->isArray()) {
        for (const json::Value& item : value->items()) {
            if (!item.isString()) {
                throw KeyError("Categories", "holds an item that is not a text.");
            }
            words.push_back(item.text());
        }
    } else {
        throw KeyError("Categories", "is neither a text nor an array of texts.");
    }
    if (words.empty()) {
        throw KeyError("Categories", "names no category.");
    }
    std::string categories;
    for (const std::string& word : words) {
        const bool valid = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
            return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '_';
        });
        if (!valid) {
            throw KeyError("Categories", "holds \"" + word + "\", which is not a category name.");
        }
        categories += word + ";";
    }
    return categories;
}

// "Full Name <address>" with nothing in it that would break a control field.
bool IsMaintainer(const std::string& text) {
    // The name must not be empty or end in a space, and one space comes before "<".
    // ReadDebMetadata relies on this form when it cuts the name off at " <".
    static const std::regex maintainer(R"([^<>,]*[^<>,\s] <[^<>@\s]+@[^<>@\s]+>)");
    return std::regex_match(text, maintainer);
}

// Values of the desktop entry's string types.
std::string DesktopEscaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\t': escaped += "\\t"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The Id read as the author's domain: "com.example.Notes" gives
// "Notes maintainers <notes@example.com>".
std::string MaintainerFromId(const TDebMetadata& app) {
    std::string domain;
    // Walks the dots from the right, skipping the last element and adding the others in reverse.
    // For "com.example.Notes" end goes from 11 to 3 to npos, while the domain grows from "example"
    // to "example.com".
    for (std::size_t end = app.Id.rfind('.'); end != std::string::npos && end > 0;) {
        const std::size_t start = app.Id.rfind('.', end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        domain += (domain.empty() ? "" : ".") + app.Id.substr(from, end - from);
        end = start;
    }
    std::string phrase;
    for (char c : app.Name) {
        // Keeps letters, digits and single spaces between words, so nothing IsMaintainer refuses
        // in a name gets through: "C++ Notes!" gives "C Notes". If nothing is left, the package
        // name is used instead.
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || (c == ' ' && !phrase.empty() && phrase.back() != ' ')) {
            phrase += c;
        }
    }
    if (!phrase.empty() && phrase.back() == ' ') phrase.pop_back();
    return (phrase.empty() ? app.Package : phrase) + " maintainers <" + app.Package + "@" + domain + ">";
}

std::string Synopsis(const TDebMetadata& app) {
    return app.Comment.empty() ? app.Name : app.Comment;
}

std::string LongDescription(const TDebMetadata& app) {
    return app.Name + " as a desktop application: its web pages shown in native windows by the Corvane host.";
}

// Continuation lines of a control field: words wrapped to 79 columns, each
// line starting with a space.
std::string FieldLines(std::string_view text) {
    std::string lines;
    std::string line;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        // 78 characters and the leading space make 79 columns. A longer word is not split but gets
        // a line to itself.
        if (!line.empty() && line.size() + 1 + word.size() > 78) {
            lines += " " + line + "\n";
            line.clear();
        }
        // Repeated spaces give empty words, which are dropped.
        if (!word.empty()) {
            line += (line.empty() ? "" : " ") + std::string(word);
        }
        start = end + 1;
    }
    return line.empty() ? lines : lines + " " + line + "\n";
}

// Text as roff prints it: backslashes and hyphens escaped. Lines of text
// start with "\&" so that none is taken for a request.
std::string RoffEscaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        escaped += c == '\\' ? std::string("\\e") : c == '-' ? std::string("\\-") : std::string(1, c);
    }
    return escaped;
}

}  // namespace

std::string IdElement(const std::string& name) {
    std::string element;
    for (char c : name) {
        if (IsAsciiLetter(c) || IsAsciiDigit(c)) element += c;
    }
    // A leading digit would make an Id that IsReverseDns refuses, so "2048 Game" becomes
    // "App2048Game". A name without ASCII letters or digits becomes "App".
    if (element.empty() || IsAsciiDigit(element.front())) element.insert(0, "App");
    return element;
}

TDebMetadata ReadDebMetadata(const json::Value& manifest, const std::string& folderName,
                             const std::string& maintainer, int year) {
    TDebMetadata app;
    app.Name = TextKey(manifest, "Name").value_or(folderName);
    app.Id = TextKey(manifest, "Id").value_or(DefaultId(app.Name));
    if (!IsReverseDns(app.Id)) {
        throw KeyError("Id", "\"" + app.Id + "\" is not a reverse-DNS name such as com.example.Notes.");
    }
    app.Package = PackageName(app.Id);
    app.Comment = TextKey(manifest, "Comment").value_or("");
    app.Categories = ReadCategories(manifest);
    app.Version = TextKey(manifest, "Version").value_or("1.0.0");
    // An optional epoch, then a digit first and no hyphen last: "2:1.0-1" passes, "v1.0" and
    // "1.0-" do not.
    static const std::regex debianVersion("([0-9]+:)?[0-9]([A-Za-z0-9.+~-]*[A-Za-z0-9.+~])?");
    if (!std::regex_match(app.Version, debianVersion)) {
        throw KeyError("Version", "\"" + app.Version + "\" is not a package version such as 1.2.0.");
    }
    app.Icon = TextKey(manifest, "Icon").value_or("");
    // The manifest wins over the caller's maintainer, and that over one made from the Id.
    // MaintainerFromId reads Name, Id and Package, so this must stay below their assignments.
    app.Maintainer = TextKey(manifest, "Maintainer").value_or(maintainer.empty() ? MaintainerFromId(app) : maintainer);
    if (!IsMaintainer(app.Maintainer)) {
        throw KeyError("Maintainer", "\"" + app.Maintainer + "\" is not of the form Full Name <address>.");
    }
    // Must follow the maintainer check, which guarantees the " <" searched for here. For 2030 and
    // the maintainer made from "com.example.Notes" this gives "2030 Notes maintainers".
    app.Copyright = TextKey(manifest, "Copyright")
                        .value_or(std::to_string(year) + " " + app.Maintainer.substr(0, app.Maintainer.find(" <")));
    app.License = TextKey(manifest, "License").value_or(DefaultLicense);
    return app;
}

std::string MaintainerFromEnvironment() {
    const auto environment = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    std::string address = environment("DEBEMAIL");
    if (address.empty()) {
        address = environment("EMAIL");
    }
    // DEBEMAIL may hold the whole "Full Name <address>".
    if (address.empty() || address.find('<') != std::string::npos) {
        return address;
    }
    const std::string name = environment("DEBFULLNAME");
    // Without DEBFULLNAME the part before "@" serves as the name. The form is not checked here;
    // ReadDebMetadata does that once the text is chosen as maintainer.
    return (name.empty() ? address.substr(0, address.find('@')) : name) + " <" + address + ">";
}

std::string DesktopEntry(const TDebMetadata& app) {
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Version=1.0\n"
                        "Name=" + DesktopEscaped(app.Name) + "\n";
    if (!app.Comment.empty()) {
        entry += "Comment=" + DesktopEscaped(app.Comment) + "\n";
    }
    entry += "Exec=" + app.Package + "\n";
    if (!app.Icon.empty()) {
        // The manifest's Icon only decides whether this line is written; the value is the Id, not
        // the file's name.
        entry += "Icon=" + app.Id + "\n";
    }
    // GTK names the windows' class after the executable.
    entry += "Terminal=false\n"
             "Categories=" + app.Categories + "\n"
             "StartupWMClass=" + app.Package + "\n";
    return entry;
}

std::string ControlFile(const TDebMetadata& app, std::string_view architecture, std::string_view depends,
                        std::uintmax_t installedKiB) {
    std::string control = "Package: " + app.Package + "\n"
                          "Version: " + app.Version + "\n"
                          "Architecture: " + std::string(architecture) + "\n"
                          "Maintainer: " + app.Maintainer + "\n"
                          "Installed-Size: " + std::to_string(installedKiB) + "\n";
    // The field is left out altogether when there is nothing to depend on, rather than written
    // empty.
    if (!depends.empty()) {
        control += "Depends: " + std::string(depends) + "\n";
    }
    // The long description must directly follow the synopsis, since its leading spaces mark it as
    // a continuation of the Description field.
    control += "Section: misc\n"
               "Priority: optional\n"
               "Description: " + Synopsis(app) + "\n" +
               FieldLines(LongDescription(app));
    return control;
}

std::string CopyrightFile(const TDebMetadata& app) {
    // The last line starts with a space, which makes it the license text belonging to the License
    // field above it.
    return "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
           "Upstream-Name: " + app.Name + "\n"
           "\n"
           "Files: *\n"
           "Copyright: " + app.Copyright + "\n"
           "License: " + app.License + "\n" +
           (app.License == DefaultLicense ? " All rights reserved.\n"
                                         : " Distributed under the terms of the " + app.License + " license.\n");
}

std::string Changelog(const TDebMetadata& app, std::string_view date) {
    // The spacing is part of the changelog format: two spaces before the change, one before "--",
    // and two between maintainer and date.
    return app.Package + " (" + app.Version + ") unstable; urgency=medium\n"
           "\n"
           "  * " + app.Name + " " + app.Version + ".\n"
           "\n"
           " -- " + app.Maintainer + "  " + std::string(date) + "\n";
}

std::string ManPage(const TDebMetadata& app, std::string_view date) {
    // The title in capitals, as manual pages have it; package names have no upper case.
    std::string title = app.Package;
    std::transform(title.begin(), title.end(), title.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    // The NAME section keeps the name, an escaped hyphen and the synopsis on one line, the form
    // from which manual page indexes take their short descriptions.
    return ".TH " + title + " 1 \"" + std::string(date) + "\" \"" + app.Package + " " + app.Version + "\"\n"
           ".SH NAME\n" +
           RoffEscaped(app.Package) + " \\- " + RoffEscaped(Synopsis(app)) + "\n"
           ".SH SYNOPSIS\n"
           ".B " + RoffEscaped(app.Package) + "\n"
           ".SH DESCRIPTION\n"
           "\\&" + RoffEscaped(LongDescription(app)) + "\n"
           "It is usually started from the application menu of the desktop.\n";
}

// A hyphen sets off the Debian revision: "1.2.0" gives true, "1.2.0-1" gives false.
bool IsNativeVersion(std::string_view version) {
    return version.find('-') == std::string_view::npos;
}

}  // namespace corvane::pack
