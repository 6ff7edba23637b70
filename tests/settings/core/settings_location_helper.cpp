// Stores or reads the "url" value through the program's own settings
// primitives, which locate the settings file afresh at every call, and says
// where that file is. settings_location_as_user.sh runs it as an ordinary user.
//
//   settings_location_helper save VALUE   prints the file's path
//   settings_location_helper load         prints the value, or nothing

#include <settings/core/settings_file.h>

#include <exception>
#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char* argv[])
{
    try {
        const std::string_view command = argc > 1 ? argv[1] : "";
        if (command == "save" && argc == 3) {
            orvika::settings::save_setting("url", argv[2], "url");
            std::cout << orvika::settings::settings_file_path().string() << '\n';
            return 0;
        }
        if (command == "load" && argc == 2) {
            std::string value;
            orvika::settings::load_setting("url", "url", " ", value);
            std::cout << value << '\n';
            return 0;
        }
        std::cerr << "usage: settings_location_helper save VALUE | load\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
