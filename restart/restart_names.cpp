#include "restart/restart_names.h"

#include "textstream/platform_file.h"

namespace talverin {
namespace {

constexpr std::string_view kResultsExtension = ".res";
constexpr std::string_view kModelExtension = ".tvm";

// The extension in lower or upper case, or in any case where names ignore it (Windows).
bool endsInEither(std::string_view name, std::string_view lower, std::string_view upper) {
    return endsInExtension(name, lower) || name.ends_with(upper);
}

} // namespace

std::string extendedOldName(std::string_view oldName) {
    std::string name(oldName);
    if (!endsInEither(name, kResultsExtension, ".RES")) {
        name += kResultsExtension;
    }
    return name;
}

std::string newResultsName(std::string_view newModelName) {
    // Only a model extension is removed: "test2.res" becomes "test2.res.res".
    if (endsInEither(newModelName, kModelExtension, ".TVM")) {
        // Both spellings have the same length, so one size serves for either.
        newModelName.remove_suffix(kModelExtension.size());
    }
    std::string name(newModelName);
    name += kResultsExtension;
    return name;
}

} // namespace talverin
