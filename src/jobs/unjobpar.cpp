#include "unjobpar.h"

#include <future>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "unjoblst.h"

namespace satastro {

namespace {

// What a run ahead leaves: the text of its lines and its value.
struct TAHEADTEXT {
  std::string TEXT;
  std::any RESULT;
};

// The runs started and not yet printed, by (section, case letter). Filled
// and emptied under AHEADLOCK; the futures are waited for outside it.
std::mutex AHEADLOCK;
std::map<std::pair<int, char>, std::future<TAHEADTEXT>> AHEADRUNS;

}  // namespace

bool STARTAHEAD(int SECTION, char CASEID, TAHEADFUNC FUNC) {
  const std::lock_guard<std::mutex> HOLD(AHEADLOCK);
  const std::pair<int, char> KEY{SECTION, CASEID};
  if (AHEADRUNS.count(KEY) != 0) return false;
  std::future<TAHEADTEXT> RUN;
  try {
    RUN = std::async(std::launch::async, [FUNC = std::move(FUNC)] {
      TAHEADTEXT OUT;
      {
        const CAPTURETEXT CAPTURE(OUT.TEXT);
        OUT.RESULT = FUNC();
      }
      return OUT;
    });
  } catch (const std::system_error&) {
    return false;  // no thread to be had: the section computes the run in its place
  }
  AHEADRUNS.emplace(KEY, std::move(RUN));
  return true;
}

bool PRINTAHEAD(int SECTION, char CASEID, std::any& RESULT) {
  std::future<TAHEADTEXT> RUN;
  {
    const std::lock_guard<std::mutex> HOLD(AHEADLOCK);
    const auto IT = AHEADRUNS.find({SECTION, CASEID});
    if (IT == AHEADRUNS.end()) return false;
    RUN = std::move(IT->second);
    AHEADRUNS.erase(IT);
  }
  TAHEADTEXT DONE = RUN.get();
  PUTTEXT(DONE.TEXT.data(), DONE.TEXT.size());
  RESULT = std::move(DONE.RESULT);
  return true;
}

}  // namespace satastro
