// satastro: the command line of the library. Each subcommand reads its
// arguments into typed values (bad input ends the program with one line
// naming the argument, exit status 2), computes through the typed API and
// writes aligned text, CSV or JSON lines (a failed write: exit status 1).
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <satastro/config.h>
#include <satastro/error.h>

#include "app.h"
#include "astro_commands.h"
#include "listing_command.h"
#include "events_command.h"
#include "data_command.h"
#include "look_command.h"
#include "orbit_commands.h"
#include "od_commands.h"
#include "pc_command.h"
#include "conjunctions_command.h"

namespace {

// One line on standard error, its bytes made safe for a terminal (an
// argument may hold a line break or an escape sequence).
void say(const std::string& text) {
  const std::string line = "satastro: " + satastro::cli::printable(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

int fail(const std::string& argument, const std::string& what, int status) {
  std::fflush(stdout);
  say(argument.empty() ? what : argument + ": " + what);
  return status;
}

// Whether the descriptor fd was closed when the program started; a closed
// one is opened on /dev/null, so that no file the program opens takes its
// number and receives what was meant for the standard stream.
bool closed_at_start(int fd) {
  if (::fcntl(fd, F_GETFD) != -1) return false;
  const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (null >= 0 && null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace satastro::cli;
  const bool stdin_closed = closed_at_start(STDIN_FILENO);
  const bool stdout_closed = closed_at_start(STDOUT_FILENO);
  closed_at_start(STDERR_FILENO);
  CLI::App app{"satastro: satellite orbits and fundamental astrometry in 80-bit arithmetic.\n"
               "Moments are UTC ISO 8601 (2026-12-25T00:00:00Z) unless --scale tt|tdb, or MJDs with --mjd.",
               "satastro"};
  app.set_version_flag("--version", std::string("satastro ") + satastro::VERSION);
  app.require_subcommand(1);
  app.footer("Run 'satastro SUBCOMMAND --help' for the options of a subcommand.");
  Common common;
  common.stdin_closed = stdin_closed;
  Action action;
  add_astro_commands(app, common, action);
  add_orbit_commands(app, common, action);
  add_listing_command(app, common, action);
  add_look_command(app, common, action);
  add_events_commands(app, common, action);
  add_pc_command(app, common, action);
  add_conjunctions_command(app, common, action);
  add_od_commands(app, common, action);
  add_data_command(app, common, action);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return fail("", e.what(), 2);
  } catch (const std::bad_alloc&) {
    return fail("", "out of memory (the work asked for more than the system gives)", 1);
  }

  try {
    common.check();
    Sink sink(common.output, stdout_closed);
    Context cx{common, sink, Formatter(common.output_format(), common.digits)};
    action(cx);
    sink.commit();
    if (const std::string w = common.expiry_warning(); !w.empty()) say("warning: " + w);
    return cx.status;
  } catch (const BadInput& e) {
    return fail(e.argument(), e.what(), 2);
  } catch (const WriteError& e) {
    return fail("", std::string("cannot write: ") + e.what(), 1);
  } catch (const NotFinite& e) {
    return fail("", std::string("no result: ") + e.what(), 1);
  } catch (const satastro::reentry_error& e) {
    return fail("", e.what(), 1);
  } catch (const std::invalid_argument& e) {
    return fail(app.get_subcommands().empty() ? "" : app.get_subcommands()[0]->get_name(), e.what(), 2);
  } catch (const std::bad_alloc&) {
    return fail(app.get_subcommands().empty() ? "" : app.get_subcommands()[0]->get_name(),
                "out of memory (the work asked for more than the system gives)", 1);
  } catch (const std::exception& e) {
    return fail("", e.what(), 1);
  }
}
