#include "listing_command.h"

#include <cstdio>
#include <unistd.h>

#include "main.h"

namespace satastro::cli {

void add_listing_command(CLI::App& app, Common& common, Action& action) {
  auto* sub = app.add_subcommand("listing", "the fixed worked-example listing (the bytes of satastro-examples)");
  sub->add_option("-o,--output", common.output,
                  "write to FILE (a temporary file beside it, renamed when complete) instead of standard output")
      ->type_name("FILE");
  sub->callback([&action] {
    action = [](Context& cx) {
      // The listing writes to standard output itself: point that at the sink.
      if (cx.sink.stream() != stdout) {
        std::fflush(stdout);
        if (::dup2(cx.sink.fd(), STDOUT_FILENO) < 0) throw WriteError("cannot redirect the listing");
      }
      RUNLISTING();
    };
  });
}

}  // namespace satastro::cli
