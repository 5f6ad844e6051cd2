"""Earth orientation and leap seconds that stay current.

``update()`` downloads the IERS finals2000A file and the leap-second file
into the data directory ($SATASTRO_DATA_DIR, else $XDG_DATA_HOME/satastro),
checks each with its reader and only then replaces the old copy; a failed or
partial download keeps the old copy and raises ValueError with the reason.
``status()`` lists the files, their span and age; ``eop()`` is the cached
Earth orientation table (None without one), to pass as ``eop=``.
"""

from . import _satastro


def directory():
    """The data directory ('' when none of its variables is set)."""
    return _satastro._data_directory()


def update(eop_url=None, leap_seconds_url=None, directory=None, timeout_s=30):
    """Download finals2000A and leap-seconds.list into the data directory.

    The URLs default to $SATASTRO_EOP_URL / $SATASTRO_LEAP_SECONDS_URL, else
    the IERS's https://datacenter.iers.org/data/9/finals2000A.all and the
    IETF's https://www.ietf.org/timezones/data/leap-seconds.list. Returns a
    list of dicts (file, url, path, updated, message); raises ValueError
    naming each file that was not updated (its old copy kept).
    """
    if isinstance(timeout_s, bool) or not isinstance(timeout_s, int) or not 1 <= timeout_s <= 86400:
        raise ValueError(f"data.update: timeout_s = {timeout_s!r} is not a whole number of seconds in 1 to 86400")
    done = _satastro._data_update(eop_url or "", leap_seconds_url or "", directory or "", timeout_s)
    failed = [d for d in done if not d["updated"]]
    if failed:
        raise ValueError("data.update: " + "; ".join(f"{d['file']}: {d['message']}" for d in failed))
    return done


def status(directory=None):
    """The files of the data directory: a list of dicts (file, path,
    present, readable, error, first_mjd, last_mjd, last_observed_mjd,
    expiry_mjd, age_days)."""
    return _satastro._data_status(directory or "")


def eop(directory=None):
    """The data directory's finals2000A as an EopTable (its end values held
    past its span, marked ``held``), or None when it has none."""
    return _satastro._cached_eop(directory or "")
