// garrison-tool: content packing for the client. Sub-commands:
//
//     garrison-tool pack SOURCE OUT [--server DIR] [--hot-file NAME=FILE ...] [--tables DIR]
//         content sources into the shipped folder and, with --server, the resource server's folder; each
//         --hot-file adds a built file to the hot folder under the listed name NAME; --tables encodes
//         DIR/NAME.json into the hot folder as PBData/NAME.pbd (exit 2 on bad content)
//
//     garrison-tool contract --out DIR [--extras FILE.cs ...] [--mcs PATH]
//         the managed contract of the registered reflection, compiled (exit 2 on a member that cannot be bound)
//
//     garrison-tool proto OUT
//         the Protocol Buffers description of the configuration messages (OUT/GameData.proto), from reflection
//
//     garrison-tool serve [--root DIR] [--config FILE] [--ports-file FILE] [fault options]
//         the local master, resource and game servers on the loopback address, until SIGINT or SIGTERM
//         (serve.h gives the config file and the faults)

#include "contract.h"
#include "pack.h"
#include "proto.h"
#include "serve.h"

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

    pack->add_option("--tables", job.tables, "A folder of configuration tables as JSON (NAME.json)")
        ->check(CLI::ExistingDirectory);

    garrison::tool::ContractJob contractJob;
    CLI::App* contract = app.add_subcommand("contract", "Writes and compiles the managed contract of the reflection");
    contract->add_option("--out", contractJob.out, "The folder to write the contract into")->required();
    contract->add_option("--extras", contractJob.extras, "The hand-written C# files of the contract")
        ->check(CLI::ExistingFile);
    contract->add_option("--mcs", contractJob.mcs, "The C# compiler to run");

    std::filesystem::path protoOut;
    CLI::App* proto = app.add_subcommand("proto", "Writes the .proto files of the configuration messages");
    proto->add_option("OUT", protoOut, "The folder to write into")->required();

    garrison::tool::ServeJob serveJob;
    CLI::App* serve = app.add_subcommand("serve", "Runs the local master, resource and game servers");
    std::error_code noProgram;
    serveJob.root = std::filesystem::canonical("/proc/self/exe", noProgram).parent_path() / ".." / "sample" / "server";
    serve
        ->add_option("--root", serveJob.root,
                     "The resource server's folder (default ../sample/server beside the program)")
        ->check(CLI::ExistingDirectory);
    serve->add_option("--config", serveJob.config, "A JSON file of answers, game settings and faults")
        ->check(CLI::ExistingFile);
    serve->add_option("--ports-file", serveJob.portsFile, "Writes the addresses as JSON into this file");
    serve->add_option("--master-port", serveJob.masterPort, "The master server's port (default: a free one)");
    serve->add_option("--resource-port", serveJob.resourcePort, "The resource server's port (default: a free one)");
    serve->add_option("--game-port", serveJob.gamePort, "The game server's port (default: a free one)");
    serve->add_option("--channel-id", serveJob.channelId, "The channel id answered for every package");
    serve->add_option("--cut", serveJob.cuts, "PATH=BYTES: closes the connection after that much of the body");
    serve->add_option("--ignore-ranges", serveJob.ignoreRanges, "PATH: answers ranges with the whole body");
    serve->add_option("--flip", serveJob.flips, "PATH[=OFFSET]: inverts that byte of the body (default the first)");
    serve->add_option("--error", serveJob.errors, "PATH=STATUS[:BODY]: answers an error page instead");
    serve->add_option("--delay", serveJob.delays, "PATH=MS: answers that much later");
    serve->add_option("--game-hello", serveJob.gameHello, "A frame body the game server sends on connect");
    serve->add_option("--game-reply", serveJob.gameReply, "The body of every game answer (default: the echo)");
    serve->add_flag("--game-close", serveJob.gameCloseAtOnce, "The game server closes every connection at once");
    serve->add_option("--game-bad-length", serveJob.gameBadLength, "The length field of every game frame sent")
        ->check(CLI::Range(0, 0xFFFF));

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
    if (proto->parsed()) return garrison::tool::RunProto(protoOut);
    if (serve->parsed()) return garrison::tool::Serve(serveJob);
    return 1;
}
