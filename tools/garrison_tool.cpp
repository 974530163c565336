// garrison-tool: content packing for the client. Sub-commands:
//
//     garrison-tool pack SOURCE OUT [--server DIR] [--hot-file NAME=FILE ...]
//         content sources into the shipped folder and, with --server, the resource server's folder; each
//         --hot-file adds a built file to the hot folder under the listed name NAME (exit 2 on bad content)
//
//     garrison-tool contract --out DIR [--extras FILE.cs ...] [--mcs PATH]
//         the managed contract of the registered reflection, compiled (exit 2 on a member that cannot be bound)

#include "contract.h"
#include "pack.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"Garrison content tool"};
    app.require_subcommand(1);

    garrison::tool::PackJob job;
    CLI::App* pack = app.add_subcommand("pack", "Turns content sources into the shipped folder");
    pack->add_option("SOURCE", job.source, "The content source folder")->required()->check(CLI::ExistingDirectory);
    pack->add_option("OUT", job.out, "The shipped folder to write")->required();
    pack->add_option("--server", job.server, "The resource server's folder to write (androidRes/ inside)");
    std::vector<std::string> hotFiles;
    pack->add_option("--hot-file", hotFiles, "A built file for the hot folder, as NAME=FILE (NAME as listed)")
        ->check([](const std::string& text) {
            size_t equals = text.find('=');
            return equals == std::string::npos || equals == 0 || equals + 1 == text.size()
                       ? std::string("expected NAME=FILE")
                       : std::string();
        });

    garrison::tool::ContractJob contractJob;
    CLI::App* contract = app.add_subcommand("contract", "Writes and compiles the managed contract of the reflection");
    contract->add_option("--out", contractJob.out, "The folder to write the contract into")->required();
    contract->add_option("--extras", contractJob.extras, "The hand-written C# files of the contract")
        ->check(CLI::ExistingFile);
    contract->add_option("--mcs", contractJob.mcs, "The C# compiler to run");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 1;
    }
    if (pack->parsed()) {
        for (const std::string& text : hotFiles) {
            size_t equals = text.find('=');
            job.hotFiles.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        }
        return garrison::tool::Pack(job);
    }
    if (contract->parsed()) return garrison::tool::RunContract(contractJob);
    return 1;
}
