/*
 * Parses the command line, then exits with the parser's status or runs the client.
 */
#include "app/client.h"
#include "app/options.h"

int main(int argc, char** argv) {
    garrison::ParsedOptions parsed = garrison::ParseOptions(argc, argv);
    if (parsed.exitNow) return *parsed.exitNow;
    garrison::Client client(std::move(parsed.options));
    return client.Run();
}
