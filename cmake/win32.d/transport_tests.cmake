# Wine tests of the job path that need the job manager's core: a job manager window of their own
# (manager_timeout_test) or the spool records' digests (threads_test).
set(VOLAX_WINE_TEST_LIBRARIES_manager_timeout_test volax_manager_double_win32 volax_jobmanager_win32)
set(VOLAX_WINE_TEST_LIBRARIES_threads_test volax_jobmanager_win32)
