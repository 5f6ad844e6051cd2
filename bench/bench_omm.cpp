// The OMM readers: one message of N distinct keywords in each form (the
// time of a reader that looked through a message's keywords for each one
// grew as N^2), and a catalogue of 10,000 sets written and read in each
// form:
//   build/bench/satastro_bench --benchmark_filter=OMM
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <satastro/omm.h>
#include <satastro/tle.h>

using namespace satastro;

namespace {

// Values are strings, so the JSON form quotes the numbers too.
const char* const ELEMENTS[][2] = {{"EPOCH", "2020-10-13T04:52:48"}, {"MEAN_MOTION", "15"},
                                   {"ECCENTRICITY", "0.001"},       {"INCLINATION", "51"},
                                   {"RA_OF_ASC_NODE", "10"},        {"ARG_OF_PERICENTER", "20"},
                                   {"MEAN_ANOMALY", "30"}};

// One message of the set's elements and n other keywords, in a form.
std::string message(OmmFormat form, int n) {
  // Three forms grow in text alone. CSV needs its keywords and values on separate lines, so header
  // and row grow side by side and are joined at the end.
  std::string text, header, row;
  const auto add = [&](const std::string& key, const std::string& value) {
    switch (form) {
      case OmmFormat::Json:
        // Empty text marks the first pair, which opens the array and the object; later pairs add
        // only a comma. Nothing is escaped, so keys and values must hold no quotes or markup.
        text += text.empty() ? "[{\"" : ",\"";
        text += key;
        text += "\":\"";
        text += value;
        text += '"';
        break;
      case OmmFormat::Xml:
        text += '<';
        text += key;
        text += '>';
        text += value;
        text += "</";
        text += key;
        text += '>';
        break;
      case OmmFormat::Kvn:
        text += key;
        text += " = ";
        text += value;
        text += '\n';
        break;
      default:
        // One test serves both lines, which keeps the columns aligned; it relies on keys never
        // being empty.
        if (!header.empty()) header += ',', row += ',';
        header += key;
        row += value;
    }
  };
  // The fillers K0 to K(n-1) precede the elements, so n = 1000 gives 1007 distinct keywords with
  // the needed ones last.
  for (int k = 0; k < n; ++k) {
    std::string key = std::to_string(k);
    key.insert(key.begin(), 'K');
    add(key, "1");
  }
  for (const auto& e : ELEMENTS) add(e[0], e[1]);
  switch (form) {
    case OmmFormat::Json: return text += "}]";
    case OmmFormat::Xml: return text.insert(0, "<omm>") += "</omm>";
    case OmmFormat::Kvn: return text;
    default: return ((header += '\n') += row) += '\n';
  }
}

void read_message(benchmark::State& state, OmmFormat form) {
  const std::string text = message(form, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const Catalogue c = read_omm(text, form);
    // The rest of this pass still runs after the error, and data() is valid on an empty vector.
    if (c.sets.size() != 1) state.SkipWithError("the message was not read");
    benchmark::DoNotOptimize(c.sets.data());
  }
  // Gives Complexity() its N for the fitted curve; the seven fixed keywords are not counted.
  state.SetComplexityN(state.range(0));
}

// The catalogue is written once before the loop, so only reading is timed.
void read_catalogue_form(benchmark::State& state, OmmFormat form) {
  const TwoLineElements v = parse_tle(
      "1 00005U 58002B   20287.20333880 -.00000016  00000-0 -22483-4 0  9998\n"
      "2 00005  34.2443 225.5254 1845686 162.2516 205.2356 10.84869164218149\n")[0];
  std::vector<TwoLineElements> sets(10000, v);
  // Numbers run from 1 to 10000; all other fields stay equal.
  for (std::size_t k = 0; k < sets.size(); ++k) sets[k].satellite_number = static_cast<long>(k + 1);
  const std::string text = write_omm(sets, form);
  for (auto _ : state) {
    const Catalogue c = read_omm(text, form);
    // Checks the count only, not the values read.
    if (c.sets.size() != sets.size()) state.SkipWithError("the catalogue was not read");
    benchmark::DoNotOptimize(c.sets.data());
  }
  // The forms differ in text length, so compare their times, not bytes per second, for the cost
  // per set.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

}  // namespace

// Runs at 1000, 10000 and 100000 fillers.
BENCHMARK_CAPTURE(read_message, OMM_KEYWORDS_JSON, OmmFormat::Json)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK_CAPTURE(read_message, OMM_KEYWORDS_XML, OmmFormat::Xml)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK_CAPTURE(read_message, OMM_KEYWORDS_KVN, OmmFormat::Kvn)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK_CAPTURE(read_message, OMM_KEYWORDS_CSV, OmmFormat::Csv)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK_CAPTURE(read_catalogue_form, OMM_CATALOGUE_JSON, OmmFormat::Json);
BENCHMARK_CAPTURE(read_catalogue_form, OMM_CATALOGUE_XML, OmmFormat::Xml);
BENCHMARK_CAPTURE(read_catalogue_form, OMM_CATALOGUE_KVN, OmmFormat::Kvn);
BENCHMARK_CAPTURE(read_catalogue_form, OMM_CATALOGUE_CSV, OmmFormat::Csv);
