# The README's test command, the bundled examples, and the tests under the sanitizers.
ensure_packages cmake ninja-build g++ libgtest-dev

echo "-- Build and test (dev preset, warnings are errors)"
cmake --workflow --preset dev --fresh

echo "-- Bundled examples (release preset)"
cmake --workflow --preset examples --fresh

echo "-- Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --workflow --preset sanitize --fresh
