harvix_add_test(tst_inisettings SOURCES tst_inisettings.cpp LIBS harvix_core)
