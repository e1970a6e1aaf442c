#pragma once

#include "json/Value.h"

#include <string>
#include <string_view>

namespace corvane::pack {

// What a Debian package of an application is made from, taken from the
// manifest's keys with defaults for those it lacks.
struct TDebMetadata {
    std::string Name;        // "Name": shown in menus; the folder's name by default
    std::string Id;          // "Id": reverse-DNS; names the desktop entry and the icons
    std::string Package;     // the Debian package and executable name, from the Id
    std::string Comment;     // "Comment": may be empty
    std::string Categories;  // "Categories": a string or an array; "Utility;" by default
    std::string Version;     // "Version": "1.0.0" by default
    std::string Icon;        // "Icon": a PNG or SVG file in the folder; may be empty
    std::string Maintainer;  // "Maintainer": "Full Name <address>"
    std::string Copyright;   // "Copyright": the holder line; the year and maintainer by default
    std::string License;     // "License": "proprietary" by default
};

// Reads and checks the keys. `folderName` gives the default name and
// `maintainer`, when not empty, the default maintainer; else it is made from
// the Id. Throws std::runtime_error with one sentence naming the key at fault.
// The name's letters and digits, as the last element of an application Id.
std::string IdElement(const std::string& name);

TDebMetadata ReadDebMetadata(const json::Value& manifest, const std::string& folderName,
                             const std::string& maintainer, int year);

// The maintainer Debian's tools take from DEBFULLNAME and DEBEMAIL (or
// EMAIL); empty when they are not set.
std::string MaintainerFromEnvironment();

// The files of the package that are plain text.
std::string DesktopEntry(const TDebMetadata& app);
std::string ControlFile(const TDebMetadata& app, std::string_view architecture, std::string_view depends,
                        std::uintmax_t installedKiB);
std::string CopyrightFile(const TDebMetadata& app);
// `date` in the form of RFC 5322, as changelogs carry it.
std::string Changelog(const TDebMetadata& app, std::string_view date);
// A manual page for section 1; `date` as yyyy-mm-dd.
std::string ManPage(const TDebMetadata& app, std::string_view date);

// Debian keeps the changelog of a package without a revision as changelog.gz.
bool IsNativeVersion(std::string_view version);

}  // namespace corvane::pack
