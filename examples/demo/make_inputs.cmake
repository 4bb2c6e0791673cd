# Makes the demo's stand-in inputs in OUT: a few hundred bytes of patterned
# text each. They are not a real core, ROM or tapes; the packer copies any
# bytes as they stand, so patterns make the image easy to inspect.
if(NOT OUT)
  message(FATAL_ERROR "usage: cmake -DOUT=<dir> -P make_inputs.cmake")
endif()

function(make_input name pattern count)
  string(REPEAT "${pattern}" ${count} bytes)
  file(WRITE "${OUT}/${name}" "${bytes}")
endfunction()

make_input(core.bin            "CORE-0123456789abcdef-" 24)
make_input(ipl.rom             "IPL-ROM-" 32)
make_input(star-runner-a.tape  "STAR-RUNNER-SIDE-A|" 10)
make_input(star-runner-b.tape  "STAR-RUNNER-SIDE-B|" 8)
make_input(maze-walk.tape      "MAZE-WALK:" 30)
make_input(typing-tutor.tape   "TYPING-TUTOR." 20)
