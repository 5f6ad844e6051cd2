/*
 * Downloads two data files over HTTP into a per-user directory and reports on what is there. Each
 * download passes through memory, a temporary file beside the target and the file's own parser,
 * and a rename then puts it in place, so a failure at any step leaves the old copy alone. Download
 * failures come back as messages in the result, while a bad directory or timeout throws before
 * anything is fetched. The reading functions find the same directory and parse the files again at
 * each call, keeping nothing between calls.
 */
#include <satastro/data_update.h>

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include <satastro/error.h>

#include "../internal/common.h"

namespace satastro {

namespace {

constexpr std::size_t MAXBYTES = 64U * 1024U * 1024U;

// An unset variable and one set to nothing both give an empty string, so callers need only one
// test to fall through to the next choice.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

std::string join(const std::string& dir, const char* name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// mkdir -p.
void make_directory(const std::string& dir) {
  // Starts at 1 so that the root slash is not taken for a directory of its own: "/a/b" makes "/a"
  // at 2 and "/a/b" at 4.
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    // EEXIST is normal for parents that are already there. It also comes back when a plain file
    // has the name, which the stat below catches.
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
      throw error("update_data: the data directory " + dir + " cannot be made (" + part + ": " +
                  std::strerror(errno) + ")");
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw error("update_data: the data directory " + dir + " is not a directory");
}

struct Body {
  std::string data;
  bool too_large = false;
};

// libcurl's write callback, called once per chunk. Returning a count other than the bytes offered
// makes curl_easy_perform end with an error.
size_t on_data(char* p, size_t size, size_t n, void* user) {
  Body& b = *static_cast<Body*>(user);
  const std::size_t bytes = size * n;
  // Tested before the append, so the buffer never grows past MAXBYTES, whatever length the server
  // announces.
  if (b.data.size() + bytes > MAXBYTES) {
    b.too_large = true;
    return 0;  // stops the transfer
  }
  b.data.append(p, bytes);
  return bytes;
}

// The body at url, or a message in why.
bool fetch(const std::string& url, long timeout_s, std::string& body, std::string& why) {
  CURL* c = curl_easy_init();
  if (c == nullptr) {
    why = "libcurl could not start a transfer";
    return false;
  }
  Body b;
  char err[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for its timeouts, which matters in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout_s);
  // A transfer slower than 1 byte/s for timeout_s seconds is a stall.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeout_s);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &b);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "satastro-data-update");
  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  // Tested before rc: stopping in on_data also makes rc an error, and curl's general write error
  // would hide the real reason.
  if (b.too_large) {
    why = "the file is larger than 64 MiB";
    return false;
  }
  if (rc != CURLE_OK) {
    why = std::string(err[0] != 0 ? err : curl_easy_strerror(rc));
    return false;
  }
  // Without CURLOPT_FAILONERROR curl counts a 404 page as a successful transfer, so the status
  // needs its own test.
  if (status >= 400) {
    why = "the server answered HTTP " + std::to_string(status);
    return false;
  }
  if (b.data.empty()) {
    why = "the file is empty";
    return false;
  }
  body = std::move(b.data);
  return true;
}

bool write_file(const std::string& path, const std::string& data, std::string& why) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    why = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Buffered bytes may reach the disk only here, so a full disk can show up in fclose after fwrite
  // has succeeded. The file is closed even after a short write.
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    why = "cannot write " + path;
    std::remove(path.c_str());
    return false;
  }
  return true;
}

// One file: fetched, written beside the old one, checked by check(path),
// renamed over it.
template <class Check>
DataFileUpdate update_one(const char* name, const std::string& url, const std::string& dir, long timeout_s,
                          Check check) {
  DataFileUpdate u;
  u.name = name;
  u.url = url;
  u.path = join(dir, name);
  std::string body, why;
  if (!fetch(url, timeout_s, body, why)) {
    u.message = "the download from " + url + " failed (" + why + "); the old copy is kept";
    return u;
  }
  // In the same directory as the target, because rename cannot cross file systems. The process id
  // keeps two processes updating at once from writing to the same temporary file.
  const std::string part = u.path + ".part." + std::to_string(::getpid());
  if (!write_file(part, body, why)) {
    u.message = why + "; the old copy is kept";
    return u;
  }
  try {
    // The check rejects a file by throwing; what it returns becomes the success message.
    u.message = check(part);
  } catch (const std::exception& e) {
    std::remove(part.c_str());
    u.message = "the file from " + url + " does not read (" + e.what() + "); the old copy is kept";
    return u;
  }
  if (std::rename(part.c_str(), u.path.c_str()) != 0) {
    // Saved before std::remove, which may change errno.
    why = std::strerror(errno);
    std::remove(part.c_str());
    u.message = "cannot put the file in place at " + u.path + " (" + why + "); the old copy is kept";
    return u;
  }
  u.updated = true;
  return u;
}

// The calendar day that holds mjd; the floor drops the time of day, so 51544.5 gives 2000-01-01.
std::string date_of(long double mjd) {
  long long y = 0, m = 0, d = 0;
  internal::civil_from_days(static_cast<long long>(std::floor(mjd)) - internal::MJDOF1970, y, m, d);
  char b[64];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
  return b;
}

// Relies on the records being in increasing mjd, which the EopTable constructor enforces. If every
// record is predicted, the result is the table's first day.
long double last_observed(const EopTable& t) {
  long double last = t.first_mjd();
  for (const EopRecord& r : t.records())
    if (!r.predicted) last = r.mjd;
  return last;
}

}  // namespace

std::string data_directory() {
  if (const std::string d = env("SATASTRO_DATA_DIR"); !d.empty()) return d;
  if (const std::string x = env("XDG_DATA_HOME"); !x.empty()) return join(x, "satastro");
  if (const std::string h = env("HOME"); !h.empty()) return join(h, ".local/share/satastro");
  return "";
}

std::vector<DataFileUpdate> update_data(const DataUpdateOptions& options) {
  const std::string dir = options.directory.empty() ? data_directory() : options.directory;
  if (dir.empty())
    throw error("update_data: no data directory: set SATASTRO_DATA_DIR (or XDG_DATA_HOME or HOME)");
  // Zero must not reach curl, where it means the default connection timeout and no stall
  // detection.
  if (!(options.timeout_s > 0))
    throw error("update_data: timeout_s = " + std::to_string(options.timeout_s) + " is not a positive number");
  make_directory(dir);
  std::string eop_url = options.eop_url.empty() ? env("SATASTRO_EOP_URL") : options.eop_url;
  if (eop_url.empty()) eop_url = "https://datacenter.iers.org/data/9/finals2000A.all";
  std::string leap_url = options.leap_seconds_url.empty() ? env("SATASTRO_LEAP_SECONDS_URL") : options.leap_seconds_url;
  if (leap_url.empty()) leap_url = "https://www.ietf.org/timezones/data/leap-seconds.list";
  // Comes before the first curl_easy_init, in fetch.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::vector<DataFileUpdate> out;
  out.push_back(update_one(EOP_FILE_NAME, eop_url, dir, options.timeout_s, [](const std::string& path) {
    const auto t = EopTable::from_file(path);
    // EopTable::from_file also takes EOP C04 files, so a readable file of the wrong series is
    // turned away here. update_one catches the throw and keeps the old copy.
    if (t->format() != "finals2000A") throw error("a file of " + t->format() + ", not finals2000A");
    return "finals2000A: " + date_of(t->first_mjd()) + " to " + date_of(t->last_mjd()) + ", observed to " +
           date_of(last_observed(*t));
  }));
  out.push_back(update_one(LEAP_SECONDS_FILE_NAME, leap_url, dir, options.timeout_s, [](const std::string& path) {
    const auto t = LeapSecondTable::from_file(path);
    return "leap seconds: TAI - UTC = " + std::to_string(static_cast<long long>(t->steps().back().tai_minus_utc_s)) +
           " s from " + date_of(t->steps().back().mjd) + ", expires " + date_of(t->expiry_mjd());
  }));
  return out;
}

std::vector<DataFileStatus> data_status(const std::string& directory) {
  const std::string dir = directory.empty() ? data_directory() : directory;
  std::vector<DataFileStatus> out;
  const auto stat_of = [&](const char* name) {
    DataFileStatus s;
    s.name = name;
    s.path = join(dir, name);
    struct stat st {};
    // With no directory, join gives the bare file name, which would otherwise match a file in the
    // working directory.
    s.present = !dir.empty() && ::stat(s.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Counted from the modification time: 129600 s gives 1.5 days.
    if (s.present) s.age_days = static_cast<long double>(std::time(nullptr) - st.st_mtime) / 86400.0L;
    return s;
  };
  DataFileStatus e = stat_of(EOP_FILE_NAME);
  if (e.present) {
    try {
      const auto t = EopTable::from_file(e.path);
      // Reached only when from_file did not throw; otherwise error holds the reader's words.
      e.readable = true;
      e.first_mjd = t->first_mjd();
      e.last_mjd = t->last_mjd();
      e.last_observed_mjd = last_observed(*t);
    } catch (const std::exception& x) {
      e.error = x.what();
    }
  }
  out.push_back(e);
  DataFileStatus l = stat_of(LEAP_SECONDS_FILE_NAME);
  if (l.present) {
    try {
      const auto t = LeapSecondTable::from_file(l.path);
      l.readable = true;
      l.first_mjd = t->steps().front().mjd;
      // The day of the last step, not the end of validity, which is expiry_mjd.
      l.last_mjd = t->steps().back().mjd;
      l.expiry_mjd = t->expiry_mjd();
    } catch (const std::exception& x) {
      l.error = x.what();
    }
  }
  out.push_back(l);
  return out;
}

std::shared_ptr<const EopTable> cached_eop(const std::string& directory) {
  const std::string dir = directory.empty() ? data_directory() : directory;
  if (dir.empty()) return nullptr;
  const std::string path = join(dir, EOP_FILE_NAME);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  EopOptions o;
  // Makes EopTable::at give the nearest end record outside the span instead of throwing.
  o.outside = EopOutside::Hold;
  try {
    return EopTable::from_file(path, o);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::string ut1_source(const EopTable* eop, const Time& t) {
  if (eop == nullptr) return "UTC (no data)";
  std::string s = eop->format() + " " + date_of(last_observed(*eop));
  const long double utc = t.mjd(Scale::UTC);
  if (utc > eop->last_mjd()) return s + " (held: past the table's end)";
  if (utc < eop->first_mjd()) return s + " (held: before the table's start)";
  // The moment is inside the span here, so at() does not refuse it. Between days, predicted is set
  // if any record from k-1 to k+2 is a prediction: with observations up to 60000, the moment
  // 59999.5 already counts as predicted because 60001 is among its neighbours.
  const EopValues v = eop->at(utc);
  if (v.predicted) s += " (predicted)";
  return s;
}

}  // namespace satastro
