# Writes the Windows zip archive from cpack's staging folder (CPack's External generator runs this
# script; cmake/packaging.cmake sets it up). The archive is the same, byte for byte, for the same
# sources and tools: its files are in name order under one folder, CPACK_PACKAGE_FILE_NAME, all with
# the commit's time, and zip -X records no owner, group or other time.
set(top_folder ${CPACK_PACKAGE_FILE_NAME})
set(work ${CPACK_TOPLEVEL_DIRECTORY}/zip-work)
set(archive ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
file(REMOVE_RECURSE ${work})
file(REMOVE ${archive})
file(MAKE_DIRECTORY ${work}/${top_folder})
file(COPY ${CPACK_TEMPORARY_DIRECTORY}/ DESTINATION ${work}/${top_folder})

file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE ${work} ${work}/${top_folder}/*)
list(SORT entries)
list(JOIN entries "\n" entry_list)
file(WRITE ${work}/entries "${entry_list}\n")

execute_process(COMMAND ${CPACK_TALVERIN_TOUCH} -d @${CPACK_TALVERIN_SOURCE_DATE_EPOCH} ${entries}
    WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
# zip takes a file's time in local time: in UTC every builder gets the same.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CPACK_TALVERIN_ZIP} -X -D -q -9 ${archive} -@
    WORKING_DIRECTORY ${work} INPUT_FILE ${work}/entries COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${archive})
