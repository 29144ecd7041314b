// The netCDF library leaves behind what it built while opening a damaged netCDF-4 file when the
// open fails (its group and dimension lists, HDF5's blocks), and gives no handle to free them by:
// a few kilobytes for each refused file. The leak check at the end leaves out what the netCDF
// and HDF5 libraries allocated, and so would miss a file opened and never closed; every block of
// the program's own is still checked.
//
// The library alone shows it: nc_open of corpus/recording_file/nc4-damaged-head.nc answers
// NC_EHDFERR and leaks in a program that does nothing else.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libnetcdf.so\nleak:libhdf5\n";
}
