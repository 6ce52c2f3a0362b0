# Run at build time: cmake -DSOURCE_DIR=<support/Common> -DTARGET_DIR=<bin> -P PlaceProgramFolders.cmake
file(MAKE_DIRECTORY ${TARGET_DIR}/Common ${TARGET_DIR}/Temp)
if(NOT EXISTS ${TARGET_DIR}/Common/ProjectOptions)
    file(COPY ${SOURCE_DIR}/ProjectOptions DESTINATION ${TARGET_DIR}/Common)
endif()
file(COPY_FILE ${SOURCE_DIR}/History.rtf ${TARGET_DIR}/Common/History.rtf ONLY_IF_DIFFERENT)
