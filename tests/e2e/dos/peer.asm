; A DOS program that plays the running game.  It opens GAME.DAT and a second
; game file of the current directory read/write (deny none, as the game does
; on every node, or another open mode) and says so by creating D:\OPEN.FLG.
; It keeps both handles open until the first byte of D:\GO.FLG (a file that
; exists before it starts) turns non-zero, then writes its bytes into each
; file at a given offset through the handle it has held all along, closes
; both and creates D:\DONE.FLG.  A failed DOS call prints "PEER: x ERROR nn"
; (x the step: O open, S seek, R read, W write, C close, F flag file, T
; waited too long) and ends with exit code 1, without DONE.FLG.
;
; Assemble: nasm -f bin -o PEER.COM peer.asm, with the parameters as -D:
;   GAME_OFS     offset of the write into GAME.DAT             (default 0)
;   GAME_DATA    the bytes written there, a db list            (default "DOS!!")
;   FILE2        the second file's name, a quoted DOS name     (default 'TRADER.DAT')
;   FILE2_OFS    offset of the write into it                   (default 0)
;   FILE2_DATA   the bytes written there, a db list            (default "DOS!!")
;   OPEN_MODE    the open mode of both files: 42h read/write deny none,
;                02h read/write in compatibility mode          (default 42h)
;   MAX_TICKS    timer ticks (18.2 a second) to wait for GO.FLG before
;                giving up with T                              (default 1092, 60 s)
;
; The control file is opened, read and closed once a timer tick: the
; emulator reads a host file through a C stream, and a seek within what the
; stream has buffered reads nothing again, so only a fresh open sees the
; host's change.  An existing file is used because DOSBox caches directory
; listings and may not see a file made on the host after it started.  The
; wait counts changes of the BIOS tick count (int 1Ah), so the rollover at
; midnight changes nothing, and halts between ticks so that the emulator
; idles.

%ifndef GAME_OFS
%define GAME_OFS 0
%endif
%ifndef GAME_DATA
%define GAME_DATA "DOS!!"
%endif
%ifndef FILE2
%define FILE2 'TRADER.DAT'
%endif
%ifndef FILE2_OFS
%define FILE2_OFS 0
%endif
%ifndef FILE2_DATA
%define FILE2_DATA "DOS!!"
%endif
%ifndef OPEN_MODE
%define OPEN_MODE 42h
%endif
%ifndef MAX_TICKS
%define MAX_TICKS 1092
%endif

        cpu     8086
        org     100h

start:
        mov     dx, game_name
        mov     al, OPEN_MODE
        call    open
        mov     [game_handle], ax
        mov     dx, file2_name
        mov     al, OPEN_MODE
        call    open
        mov     [file2_handle], ax
        mov     dx, open_flag
        call    make_flag

        ; Hold the files until GO.FLG says go, one look a tick.
        mov     si, MAX_TICKS
        xor     ah, ah
        int     1Ah
        mov     di, dx
.look:  mov     dx, go_name
        mov     al, 40h                 ; read only, deny none
        call    open
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, 1
        mov     dx, go_byte
        int     21h
        mov     byte [what], 'R'
        jc      fail
        call    close
        cmp     byte [go_byte], 0
        jne     .go
.tick:  sti
        hlt
        xor     ah, ah
        int     1Ah
        cmp     dx, di
        je      .tick
        mov     di, dx
        dec     si
        jnz     .look
        mov     byte [what], 'T'
        xor     ax, ax
        jmp     fail

.go:    mov     bx, [game_handle]
        mov     cx, GAME_OFS >> 16
        mov     dx, GAME_OFS & 0FFFFh
        mov     si, game_data
        mov     di, game_data_end - game_data
        call    write_at
        mov     bx, [file2_handle]
        mov     cx, FILE2_OFS >> 16
        mov     dx, FILE2_OFS & 0FFFFh
        mov     si, file2_data
        mov     di, file2_data_end - file2_data
        call    write_at

        mov     bx, [game_handle]
        call    close
        mov     bx, [file2_handle]
        call    close
        mov     dx, done_flag
        call    make_flag
        mov     ax, 4C00h
        int     21h

; Opens the file named at DS:DX with the open mode in AL; the handle in AX.
open:
        mov     ah, 3Dh
        int     21h
        mov     byte [what], 'O'
        jc      fail
        ret

; Moves handle BX to offset CX:DX.
seek:
        mov     ax, 4200h
        int     21h
        mov     byte [what], 'S'
        jc      fail
        ret

; Writes DI bytes from DS:SI at offset CX:DX of handle BX.
write_at:
        call    seek
        mov     ah, 40h
        mov     cx, di
        mov     dx, si
        int     21h
        mov     byte [what], 'W'
        jc      fail
        cmp     ax, di
        mov     ax, 0                   ; a short write: error 0
        jne     fail
        ret

close:
        mov     ah, 3Eh
        int     21h
        mov     byte [what], 'C'
        jc      fail
        ret

; Creates the empty file named at DS:DX.
make_flag:
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        mov     byte [what], 'F'
        jc      fail
        mov     bx, ax
        jmp     close

; Prints the failed step and the DOS error in AX, ends with exit code 1.
fail:
        mov     bl, 10
        div     bl                      ; AL tens, AH units (codes < 100)
        add     ax, 3030h
        mov     [code], ax
        mov     ah, 09h
        mov     dx, message
        int     21h
        mov     ax, 4C01h
        int     21h

message:        db      "PEER: "
what:           db      "? ERROR "
code:           db      "??", 13, 10, "$"
game_name:      db      "GAME.DAT", 0
file2_name:     db      FILE2, 0
go_name:        db      "D:\GO.FLG", 0
open_flag:      db      "D:\OPEN.FLG", 0
done_flag:      db      "D:\DONE.FLG", 0
game_data:      db      GAME_DATA
game_data_end:
file2_data:     db      FILE2_DATA
file2_data_end:
go_byte:        db      0
game_handle:    dw      0
file2_handle:   dw      0
