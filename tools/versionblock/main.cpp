// corvane_versionblock OUTPUT VERSION [NAME=VALUE ...]
// Writes a version block to OUTPUT: its fixed file and product version are VERSION, and its one string table,
// for U.S. English in the Windows Western European code page ("040904E4"), holds the NAME=VALUE pairs in order.

#include "tools/versionblock/VersionBlockWriter.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " OUTPUT VERSION [NAME=VALUE ...]\n";
        return 2;
    }
    try {
        VersionInfoContents contents;
        contents.fileVersion = ParseVersionNumber(argv[2]);
        contents.productVersion = contents.fileVersion;
        VersionStringTable table { "040904E4", {} };
        for (int i = 3; i < argc; ++i) {
            const std::string_view pair = argv[i];
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos || equals == 0) {
                std::cerr << argv[0] << ": expected NAME=VALUE, got \"" << pair << "\"\n";
                return 2;
            }
            table.strings.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        }
        contents.stringTables.push_back(std::move(table));
        contents.translations.push_back(VersionTranslation { 0x0409, 0x04E4 });

        const std::vector<std::uint8_t> block = BuildVersionBlock(contents);
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
        out.close();
        if (!out) {
            std::cerr << argv[0] << ": cannot write " << argv[1] << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
