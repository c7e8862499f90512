# Compiles a script with debug sections and writes velmora-zdb's JSON disassembly of it.
#   cmake -DZORVC=... -DZDB=... -DSOURCE=... -DIMAGE=... -DOUTPUT=... -P disassemble.cmake
execute_process(COMMAND ${ZORVC} -g -o ${IMAGE} ${SOURCE} RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "zorvc failed on ${SOURCE}: ${compiled}")
endif()
execute_process(COMMAND ${ZDB} -j -d ${IMAGE} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE disassembled)
if(NOT disassembled EQUAL 0)
  message(FATAL_ERROR "velmora-zdb could not disassemble ${IMAGE}: ${disassembled}")
endif()
