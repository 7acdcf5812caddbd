/* Links the generated noise picture into the engine as read-only data. */
    .section .rodata
    .balign 16
    .global fx_clouds_data
    .global fx_clouds_data_end
fx_clouds_data:
    .incbin "fx_clouds.bin"
fx_clouds_data_end:
    .section .note.GNU-stack,"",@progbits
