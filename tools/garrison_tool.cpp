// garrison-tool: content packing for the client. Sub-commands:
//
//     garrison-tool pack SOURCE OUT [--server DIR]
//         content sources into the shipped folder and, with --server, the resource server's folder
//         (exit 2 on bad content)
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
    if (pack->parsed()) return garrison::tool::Pack(job);
    if (contract->parsed()) return garrison::tool::RunContract(contractJob);
    return 1;
}
