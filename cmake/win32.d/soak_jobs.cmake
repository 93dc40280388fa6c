# The soak test of the job path (tests/wine/soak_jobs_test.cpp, scripts/soak-jobs) checks the
# spool files' digests with the job manager's core.
set(VOLAX_WINE_TEST_LIBRARIES_soak_jobs_test volax_jobmanager_win32)
