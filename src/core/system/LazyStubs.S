/* SPDX-License-Identifier: MIT */
/* x86-64 ELF: one stub for each function of LazySymbols.inc. A stub jumps through its slot of
   tessarin_lazy_slots (LazyLoading.cpp); while the slot is empty it hands its number to
   tessarin_lazy_resolve, which loads the library, fills the slot and returns the function, and
   then jumps there with the caller's arguments untouched. The stubs are hidden: the program's
   own code and its static archives call them, and no shared library is bound to them. */

#define TESSARIN_STUB_AT(name, index)                                                             \
    .globl name; .hidden name; .type name, @function; .p2align 4;                                 \
    name: movq tessarin_lazy_slots+8*index(%rip), %r11; testq %r11, %r11; jz 1f; jmpq *%r11;      \
    1: movl $index, %r11d; jmp tessarin_lazy_common; .size name, .-name;
#define TESSARIN_STUB(name, index) TESSARIN_STUB_AT(name, index)
#define TESSARIN_LAZY(library, name) TESSARIN_STUB(name, __COUNTER__)

    .text

/* The slow way of every stub: the argument registers (integer, vector, and %al, the vector
   count of a variadic call) are kept across the resolver's call. Described for the unwinder,
   so a failure to load, raised in the resolver as an exception, reaches the stub's caller. */
    .p2align 4
    .type tessarin_lazy_common, @function
tessarin_lazy_common:
    .cfi_startproc
    pushq %rdi
    .cfi_adjust_cfa_offset 8
    pushq %rsi
    .cfi_adjust_cfa_offset 8
    pushq %rdx
    .cfi_adjust_cfa_offset 8
    pushq %rcx
    .cfi_adjust_cfa_offset 8
    pushq %r8
    .cfi_adjust_cfa_offset 8
    pushq %r9
    .cfi_adjust_cfa_offset 8
    pushq %rax
    .cfi_adjust_cfa_offset 8
    subq $128, %rsp
    .cfi_adjust_cfa_offset 128
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movl %r11d, %edi
    call tessarin_lazy_resolve@PLT
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $128, %rsp
    .cfi_adjust_cfa_offset -128
    popq %rax
    .cfi_adjust_cfa_offset -8
    popq %r9
    .cfi_adjust_cfa_offset -8
    popq %r8
    .cfi_adjust_cfa_offset -8
    popq %rcx
    .cfi_adjust_cfa_offset -8
    popq %rdx
    .cfi_adjust_cfa_offset -8
    popq %rsi
    .cfi_adjust_cfa_offset -8
    popq %rdi
    .cfi_adjust_cfa_offset -8
    jmpq *%r11
    .cfi_endproc
    .size tessarin_lazy_common, .-tessarin_lazy_common

#include "system/LazySymbols.inc"

    .section .note.GNU-stack, "", @progbits
