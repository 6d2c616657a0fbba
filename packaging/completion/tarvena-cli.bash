# bash completion for tarvena-cli
_tarvena_cli()
{
    local cur prev words cword
    _init_completion 2>/dev/null || {
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD-1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    }
    local commands="update show convert best fuel history backfill alarm help version"
    local sources="tcmb serbest sekerbank akbank isbank garanti yapikredi ziraat teb halkbank vakifbank finansbank altin"
    local currencies="TRY TL EUR USD SAR GBP JPY CHF CAD NOK AUD DKK SEK"
    local gold="ata ceyrek gremse gram hamit resat tam yarim ayar14 ayar18 bilezik"
    local formats="--json --csv --help"
    # Codes are taken in either case: offer them in the case begun.
    [[ $cur == [a-z]* ]] && currencies=${currencies,,}

    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
        -*) ;;
        *) command=${words[i]}; break ;;
        esac
    done

    case $prev in
    --date | --from | --to | --amount) return ;;
    --source)
        COMPREPLY=($(compgen -W "${sources/ altin/}" -- "$cur"))
        return
        ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    local words_after=$((cword - i - 1))
    case $command in
    update) COMPREPLY=($(compgen -W "$sources all --date --alarms $formats" -- "$cur")) ;;
    show) COMPREPLY=($(compgen -W "$sources all $formats" -- "$cur")) ;;
    convert)
        if ((words_after == 1)); then
            COMPREPLY=($(compgen -W "$currencies" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "--source $formats" -- "$cur"))
        fi
        ;;
    best) COMPREPLY=($(compgen -W "${currencies/[Tt][Rr][Yy] [Tt][Ll] /} --amount $formats" -- "$cur")) ;;
    fuel) COMPREPLY=($(compgen -W "$formats" -- "$cur")) ;;
    history)
        if ((words_after == 0)); then
            COMPREPLY=($(compgen -W "$sources" -- "$cur"))
        elif ((words_after == 1)); then
            if [[ ${words[i + 1],,} == altin ]]; then
                COMPREPLY=($(compgen -W "$gold" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "${currencies/[Tt][Rr][Yy] [Tt][Ll] /}" -- "$cur"))
            fi
        else
            COMPREPLY=($(compgen -W "--from --to $formats" -- "$cur"))
        fi
        ;;
    backfill) COMPREPLY=($(compgen -W "--from --to $formats" -- "$cur")) ;;
    alarm)
        # alarm list | add KAYNAK|any CİNS alış|satış altına|üstüne|değişim DEĞER | remove NO
        case $words_after in
        0) COMPREPLY=($(compgen -W "list add remove" -- "$cur")) ;;
        1) [[ ${words[i + 1]} == add ]] && COMPREPLY=($(compgen -W "any $sources" -- "$cur")) ;;
        2)
            if [[ ${words[i + 2],,} == altin ]]; then
                COMPREPLY=($(compgen -W "$gold" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "${currencies/[Tt][Rr][Yy] [Tt][Ll] /}" -- "$cur"))
            fi
            ;;
        3) COMPREPLY=($(compgen -W "alış satış" -- "$cur")) ;;
        4) COMPREPLY=($(compgen -W "altına üstüne değişim" -- "$cur")) ;;
        esac
        ;;
    help) ((words_after == 0)) && COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
    esac
}
complete -F _tarvena_cli tarvena-cli
