#include "listing_command.h"

#include <string>

#include "main.h"
#include "unjoblst.h"

namespace satastro::cli {

void add_listing_command(CLI::App& app, Common& common, Action& action) {
  auto* sub = app.add_subcommand("listing", "the fixed worked-example listing (the bytes of satastro-examples)");
  sub->add_option("-o,--output", common.output,
                  "write to FILE instead of standard output: a regular file (a link's target) through a temporary "
                    "file beside it, renamed when complete, its mode kept; a device or FIFO directly")
      ->type_name("FILE");
  sub->callback([&action] {
    action = [](Context& cx) {
      // The listing's lines captured on this thread and written through the
      // sink, as every other output is: a failed write is the sink's error
      // (exit status 1, the file named, no temporary file left), and the
      // listing's own writer, which ends the program at once, is never used.
      std::string text;
      {
        CAPTURETEXT capture(text);
        RUNLISTING();
      }
      cx.sink.write(text);
    };
  });
}

}  // namespace satastro::cli
